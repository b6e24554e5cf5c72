#pragma once

#include <QPlainTextEdit>

namespace orsel {

// The composer's text field: Enter sends (see decideComposerKey), everything else edits. It knows
// whether an input-method composition is open, so a Korean syllable is never sent half-made: every
// action that reads the text commits the open composition first (commitComposition).
class MemoComposerEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MemoComposerEdit(QWidget* parent = nullptr);

    [[nodiscard]] bool isComposing() const { return !m_preedit.isEmpty(); }
    // Puts the syllable being composed into the text and makes the input method forget it, so it
    // can neither be lost nor arrive a second time. Nothing happens outside a composition.
    void commitComposition();
    void setMaxLines(int lines);
    // The field's height when it shows lines lines of text.
    [[nodiscard]] int heightForLines(int lines) const;

Q_SIGNALS:
    void submitRequested();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // As high as the text's lines at the field's width, up to m_maxLines, then it scrolls with
    // the caret in view; after every change of the text, however it came.
    void fitHeight();
    [[nodiscard]] int linesNeeded() const;
    // A window too low for the composer scrolls it with the tab's list: the caret's line stays in
    // view there too while the field has the focus.
    void showCaretInOuterView();

    QString m_preedit;
    // The input method committed a composition and delivered no key since; the Enter that ended
    // the composition may still follow.
    bool m_compositionJustCommitted = false;
    // The pre-edit was hidden without a commit; a commit may still follow.
    bool m_compositionHidden = false;
    bool m_committingOurselves = false;
    int m_maxLines = 5;
};

}  // namespace orsel
