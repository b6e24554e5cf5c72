#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace orsel {

// What every confirmation dialog of the memo screens shares: its width, and the row of "취소" and
// the confirm button under its content. The overlay draws the card it lies on.
class ConfirmDialogCard : public QWidget {
    Q_OBJECT

public:
    // The widest the dialog gets; the overlay keeps it inside the window.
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
};

}  // namespace orsel
