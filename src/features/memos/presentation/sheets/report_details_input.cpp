/*
 * Limits the text by checking insertions before they reach the document. Key presses, input method
 * commits and pasted or dropped data each have an override that asks how much of the new text fits
 * in place of what it replaces. Text that fits whole goes to the base class untouched; otherwise a
 * key is swallowed, and the other two pass on a shortened copy.
 */
#include "features/memos/presentation/sheets/report_details_input.h"

#include "features/memos/presentation/sheets/report_draft.h"

#include <QKeyEvent>
#include <QMimeData>

namespace orsel {

namespace {

// Keys whose text goes into the document: printable characters and Enter, not the control
// characters of shortcuts, Backspace, Tab or Escape.
bool insertsText(const QKeyEvent& event)
{
    const QString text = event.text();
    // Arrow and modifier keys carry no text, and Ctrl combinations are commands, so they must get
    // through even when the input is full.
    if (text.isEmpty() || event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    // A character outside the basic plane starts with a surrogate, which is not printable on its
    // own.
    const QChar first = text.front();
    return first.isPrint() || first.isSurrogate() || first == u'\r' || first == u'\n';
}

}  // namespace

ReportDetailsInput::ReportDetailsInput(QWidget* parent) : QPlainTextEdit(parent) {}

QString ReportDetailsInput::fitting(const QString& inserted, qsizetype from, qsizetype to) const
{
    const QString text = toPlainText();
    // The range may reach outside the text. Bounding from first keeps to at or after it: -2 to 3
    // becomes 0 to 3.
    from = qBound<qsizetype>(0, from, text.size());
    to = qBound<qsizetype>(from, to, text.size());
    return reportDetailsFit(text, from, to, inserted);
}

QString ReportDetailsInput::fittingAtCursor(const QString& inserted) const
{
    const QTextCursor cursor = textCursor();
    return fitting(inserted, cursor.selectionStart(), cursor.selectionEnd());
}

void ReportDetailsInput::keyPressEvent(QKeyEvent* event)
{
    // Selected text does not count against the limit, so typing over a selection works in a full
    // input.
    if (insertsText(*event) && fittingAtCursor(event->text()) != event->text()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ReportDetailsInput::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Text still being composed is not limited; only a commit is measured.
    if (commit.isEmpty())
        return QPlainTextEdit::inputMethodEvent(event);
    const QTextCursor cursor = textCursor();
    // A replacement range, relative to the cursor, is what the commit takes the place of.
    const bool replaces = event->replacementStart() != 0 || event->replacementLength() != 0;
    // With the cursor at 8, a start of -2 and a length of 2 replace [6, 8).
    const qsizetype from = replaces ? cursor.position() + event->replacementStart() : cursor.selectionStart();
    const qsizetype to = replaces ? from + event->replacementLength() : cursor.selectionEnd();
    const QString fit = fitting(commit, from, to);
    if (fit == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The copy keeps the preedit text and the replacement range, so the composition goes on and
    // the replaced text is still removed.
    QInputMethodEvent trimmed(event->preeditString(), event->attributes());
    trimmed.setCommitString(fit, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&trimmed);
}

void ReportDetailsInput::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return QPlainTextEdit::insertFromMimeData(source);
    const QString text = source->text();
    const QString fit = fittingAtCursor(text);
    if (fit == text)
        return QPlainTextEdit::insertFromMimeData(source);
    // Returning here leaves a selection as it was.
    if (fit.isEmpty())
        return;
    QMimeData trimmed;
    trimmed.setText(fit);
    QPlainTextEdit::insertFromMimeData(&trimmed);
}

}  // namespace orsel
