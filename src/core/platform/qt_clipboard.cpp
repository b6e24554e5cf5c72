/*
 * Puts text on the system clipboard, doing nothing when Qt returns no clipboard object.
 */
#include "core/platform/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orsel {

void QtClipboard::setText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

}  // namespace orsel
