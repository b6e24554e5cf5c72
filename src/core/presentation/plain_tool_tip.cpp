#include "core/presentation/plain_tool_tip.h"

#include <QWidget>

namespace orsel {

QString plainToolTipText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Marked up on purpose, so the escaped text is what the rich text shows.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    widget->setToolTip(plainToolTipText(text));
}

}  // namespace orsel
