/*
 * Gates the change signal behind a disposed flag; disposing also cuts every connection to that
 * signal.
 */
#include "core/async/change_notifier.h"

namespace orsel {

void ChangeNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(this, &ChangeNotifier::changed, nullptr, nullptr);
}

void ChangeNotifier::notifyListeners()
{
    if (!m_disposed)
        Q_EMIT changed();
}

}  // namespace orsel
