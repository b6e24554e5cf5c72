#include "features/memos/presentation/composer/memo_composer_edit.h"

#include "core/async/after_next_frame.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/composer/composer_style.h"
#include "features/memos/presentation/composer/memo_composer_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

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
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MemoComposerEdit::showCaretInOuterView);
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

int MemoComposerEdit::linesNeeded() const
{
    // Laid out here, up to the most lines shown, rather than read from the document's layout: that
    // one lays blocks out lazily, is shared with the other tab's composer, and has not laid out a
    // long paragraph yet when a paste of it reports the change.
    const QTextDocument* text = document();
    const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const qreal width = qMax<qreal>(1, viewport()->width() + scrollBar - 2 * text->documentMargin());
    int lines = 0;
    for (QTextBlock block = text->begin(); block.isValid() && lines < m_maxLines; block = block.next()) {
        QTextLayout layout(block.text(), text->defaultFont());
        layout.setTextOption(text->defaultTextOption());
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines + blockLines < m_maxLines;
             line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += qMax(1, blockLines);
    }
    return std::clamp(lines, 1, m_maxLines);
}

void MemoComposerEdit::fitHeight()
{
    const int lines = linesNeeded();
    setFixedHeight(heightForLines(lines));
    setVerticalScrollBarPolicy(lines >= m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    ensureCursorVisible();
    showCaretInOuterView();
}

void MemoComposerEdit::showCaretInOuterView()
{
    // Once the tab has laid out the field's new height.
    afterNextFrame(this, [this] {
        // The window's focus: the window may be in the background while text is dropped on it.
        if (window()->focusWidget() != this)
            return;
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            auto* scroll = qobject_cast<QScrollArea*>(up);
            if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(this))
                continue;
            const QRect caret = cursorRect().translated(viewport()->pos());
            const QPoint middle = mapTo(scroll->widget(), caret.center());
            scroll->ensureVisible(middle.x(), middle.y(), 0, caret.height());
            return;
        }
    });
}

void MemoComposerEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Another width wraps the text on other lines.
    if (event->oldSize().width() != width())
        fitHeight();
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
