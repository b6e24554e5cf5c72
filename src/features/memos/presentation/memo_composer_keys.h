#pragma once

#include <QEvent>
#include <Qt>

namespace orsel {

// A key event as the composer's Enter handling sees it.
struct ComposerKeyPress {
    QEvent::Type type = QEvent::KeyPress;
    bool autoRepeat = false;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // An input-method composition (a Korean syllable being built) is open.
    bool composing = false;
};

enum class ComposerKeyDecision { passOn, submit };

// Only a fresh press of the main Enter key without Shift, Control, Alt or Meta and outside a
// composition sends; everything else reaches the text field (the keypad Enter included).
[[nodiscard]] ComposerKeyDecision decideComposerKey(const ComposerKeyPress& press);

}  // namespace orsel
