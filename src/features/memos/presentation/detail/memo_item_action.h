#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace orsel {

// The checklist's way to add items: the "항목 추가" link, or, once opened, the inline input with
// "추가" and a close button. It keeps its typed text while the page moves it between the end of
// the list and the pinned place under it.
class MemoItemAction final : public QWidget {
    Q_OBJECT

public:
    explicit MemoItemAction(QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const { return m_input; }
    // Shows the link or the input.
    void setComposerOpen(bool open);
    // While an item is being added "추가" stays disabled.
    void setAdding(bool adding);
    [[nodiscard]] QString trimmedText() const;

Q_SIGNALS:
    void openRequested();
    void closeRequested();
    void submitRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshAddButton();

    bool m_open = false;
    bool m_adding = false;
    QPushButton* m_link = nullptr;
    QWidget* m_area = nullptr;
    QLineEdit* m_input = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace orsel
