/*
 * Fetches the message bars anew at each call and replaces the current bar; without services, a
 * getter or bars, the text is silently dropped.
 */
#include "features/memos/presentation/settings/settings_messages.h"

#include "core/presentation/message_bar_model.h"

namespace orsel::settings_bars {

void show(const MemoScreenServicesPtr& services, const QString& text)
{
    MessageBarModel* bars = services && services->messageBars ? services->messageBars() : nullptr;
    if (bars)
        bars->show(MessageBarEntry{text, 4000, QString(), nullptr}, MessageBarModel::Placement::replaceCurrent);
}

}  // namespace orsel::settings_bars
