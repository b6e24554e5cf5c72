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
    // The input method has just committed a composition and sent no other key since. Korean input
    // methods commit the syllable first and then deliver the Enter that ended it.
    bool compositionJustCommitted = false;
};

// endComposition: the key ends the composition (committing what is open) and does nothing else.
enum class ComposerKeyDecision { passOn, submit, endComposition };

// Only a fresh press of the main Enter key without Shift, Control, Alt or Meta and outside a
// composition sends. An Enter that ends a composition, before or after the input method commits
// it, neither sends nor breaks the line. Everything else reaches the text field (the keypad Enter
// included).
[[nodiscard]] ComposerKeyDecision decideComposerKey(const ComposerKeyPress& press);

}  // namespace orsel
