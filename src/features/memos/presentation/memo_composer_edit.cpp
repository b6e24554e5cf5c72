/*
 * A text field that grows with its wrapped lines up to a limit, then scrolls, and turns the Enter
 * presses picked by decideComposerKey into submitRequested. Input-method events keep m_composing
 * current, and keyPressEvent passes it to that decision. Each text change runs fitHeight.
 */
#include "features/memos/presentation/memo_composer_edit.h"

#include "core/presentation/app_theme.h"
#include "features/memos/presentation/composer_style.h"
#include "features/memos/presentation/memo_composer_keys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

namespace orsel {

MemoComposerEdit::MemoComposerEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("memoInput"));
    setPlaceholderText(QStringLiteral("생각난 내용을 입력하세요"));
    setFrameShape(QFrame::NoFrame);
    setFont(appFont(kComposerStyle.textSize));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // The composer frame draws the border; the field itself has none.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0; }"));
    connect(this, &QPlainTextEdit::blockCountChanged, this, &MemoComposerEdit::fitHeight);
    connect(this, &QPlainTextEdit::textChanged, this, &MemoComposerEdit::fitHeight);
    fitHeight();
}

void MemoComposerEdit::setMaxLines(int lines)
{
    // At least one line, since std::clamp in fitHeight needs its lower bound not to exceed the
    // upper.
    m_maxLines = qMax(1, lines);
    fitHeight();
}

void MemoComposerEdit::fitHeight()
{
    const QFontMetrics metrics(font());
    int lines = 0;
    // A block without a finished layout can report no lines and still counts as one. With a limit
    // of 5, blocks of 1, 2 and 1 lines give a height of 4 lines; a total of 8 is held at 5 and the
    // rest scrolls.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, m_maxLines);
    const int margins =
        static_cast<int>(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(lines * metrics.lineSpacing() + margins);
    setVerticalScrollBarPolicy(lines >= m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void MemoComposerEdit::keyPressEvent(QKeyEvent* event)
{
    const ComposerKeyPress press{event->type(), event->isAutoRepeat(), event->key(), event->modifiers(), m_composing};
    if (decideComposerKey(press) == ComposerKeyDecision::submit) {
        // Returning without the base handler keeps the Enter from adding a line break.
        event->accept();
        Q_EMIT submitRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoComposerEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoComposerEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void MemoComposerEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

}  // namespace orsel
