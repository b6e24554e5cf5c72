#pragma once

#include <QPlainTextEdit>

namespace orsel {

// The composer's text field: Enter sends (see decideComposerKey), everything else edits. It knows
// whether an input-method composition is open, so a Korean syllable is never sent half-made.
class MemoComposerEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MemoComposerEdit(QWidget* parent = nullptr);

    [[nodiscard]] bool isComposing() const { return m_composing; }
    void setMaxLines(int lines);
    [[nodiscard]] int maxLines() const { return m_maxLines; }

Q_SIGNALS:
    void submitRequested();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fitHeight();

    bool m_composing = false;
    int m_maxLines = 5;
};

}  // namespace orsel
