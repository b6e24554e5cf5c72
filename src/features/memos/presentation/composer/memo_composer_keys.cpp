#include "features/memos/presentation/composer/memo_composer_keys.h"

namespace orsel {

ComposerKeyDecision decideComposerKey(const ComposerKeyPress& press)
{
    if (press.type != QEvent::KeyPress || press.autoRepeat)
        return ComposerKeyDecision::passOn;
    const bool anyEnter = press.key == Qt::Key_Return || press.key == Qt::Key_Enter;
    if (anyEnter && (press.composing || press.compositionJustCommitted))
        return ComposerKeyDecision::endComposition;
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter with the keypad flag.
    if (press.key != Qt::Key_Return || press.modifiers.testFlag(Qt::KeypadModifier))
        return ComposerKeyDecision::passOn;
    constexpr Qt::KeyboardModifiers kHeld =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (press.modifiers & kHeld)
        return ComposerKeyDecision::passOn;
    return ComposerKeyDecision::submit;
}

}  // namespace orsel
