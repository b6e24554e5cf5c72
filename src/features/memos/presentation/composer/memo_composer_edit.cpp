#include "features/memos/presentation/composer/memo_composer_edit.h"

#include "core/presentation/app_theme.h"
#include "features/memos/presentation/composer/composer_style.h"
#include "features/memos/presentation/composer/memo_composer_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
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
    m_maxLines = qMax(1, lines);
    fitHeight();
}

int MemoComposerEdit::heightForLines(int lines) const
{
    const QFontMetrics metrics(font());
    const int margins =
        static_cast<int>(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
    return lines * metrics.lineSpacing() + margins;
}

void MemoComposerEdit::fitHeight()
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, m_maxLines);
    setFixedHeight(heightForLines(lines));
    setVerticalScrollBarPolicy(lines >= m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void MemoComposerEdit::keyPressEvent(QKeyEvent* event)
{
    const ComposerKeyPress press{event->type(),      event->isAutoRepeat(), event->key(),
                                 event->modifiers(), isComposing(),         m_compositionJustCommitted};
    m_compositionJustCommitted = false;
    m_compositionHidden = false;
    switch (decideComposerKey(press)) {
    case ComposerKeyDecision::submit:
        event->accept();
        Q_EMIT submitRequested();
        return;
    case ComposerKeyDecision::endComposition:
        event->accept();
        commitComposition();
        return;
    case ComposerKeyDecision::passOn:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoComposerEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const bool wasComposing = isComposing();
    const bool hiddenBefore = m_compositionHidden;
    m_preedit = event->preeditString();
    m_compositionHidden = false;
    m_compositionJustCommitted = false;
    if (!m_committingOurselves && m_preedit.isEmpty()) {
        // Some input methods hide the pre-edit first and commit it in a second event; a hidden
        // pre-edit without a commit (the last letter erased) ends nothing an Enter belongs to.
        if (!event->commitString().isEmpty())
            m_compositionJustCommitted = wasComposing || hiddenBefore;
        else
            m_compositionHidden = wasComposing;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoComposerEdit::commitComposition()
{
    if (!isComposing())
        return;
    m_committingOurselves = true;
    // The platform's input method commits through an input method event to the focus object.
    if (QGuiApplication::focusObject() == this)
        QGuiApplication::inputMethod()->commit();
    if (isComposing()) {
        QInputMethodEvent commit;
        commit.setCommitString(m_preedit);
        QCoreApplication::sendEvent(this, &commit);
        QGuiApplication::inputMethod()->reset();
    }
    m_committingOurselves = false;
}

void MemoComposerEdit::mousePressEvent(QMouseEvent* event)
{
    commitComposition();
    QPlainTextEdit::mousePressEvent(event);
}

void MemoComposerEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void MemoComposerEdit::focusOutEvent(QFocusEvent* event)
{
    commitComposition();
    m_compositionJustCommitted = false;
    m_compositionHidden = false;
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

}  // namespace orsel
