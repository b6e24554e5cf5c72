#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace orsel {

// The card every confirmation dialog of the memo screens is drawn on: its width within the
// window, its rounded frame, and the row of "취소" and the confirm button under its content.
class ConfirmDialogCard : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] QSize sizeHint() const override;

protected:
    explicit ConfirmDialogCard(QWidget* parent = nullptr);

    struct Buttons {
        QString cancelKey;
        QString confirmLabel;
        QString confirmKey;
        bool destructive = false;
    };

    // Adds the button row to layout; "취소" closes the dialog with false. Answers the confirm
    // button, whose press the dialog handles.
    QPushButton* addButtons(QVBoxLayout* layout, const Buttons& buttons);

    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orsel
