#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orsel {

class Clipboard;

struct InviteCodeDialogOptions {
    QString title;
    QString message;
    QString inviteCode;
    QString confirmLabel;
    // A tap outside the dialog closes it too.
    bool dismissible = true;
};

// Shows a space's invite code with a copy button, after a space was made and when a member asks
// for a new code.
class InviteCodeDialog final : public QWidget {
    Q_OBJECT

public:
    // clipboard may be null (the copy button then does nothing) and must outlive the dialog.
    InviteCodeDialog(const InviteCodeDialogOptions& options, Clipboard* clipboard, QWidget* parent = nullptr);

    // The widest the dialog gets; the overlay keeps it inside the window.
    [[nodiscard]] QSize sizeHint() const override;

private:
    void copy();

    QString m_inviteCode;
    Clipboard* m_clipboard;
    bool m_copied = false;
    QPushButton* m_copyButton = nullptr;
};

// Opens the dialog over context's window and completes when it closes.
QCoro::Task<> showInviteCodeDialog(QWidget* context, InviteCodeDialogOptions options, Clipboard* clipboard);

}  // namespace orsel
