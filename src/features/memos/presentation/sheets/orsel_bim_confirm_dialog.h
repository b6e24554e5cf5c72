#pragma once

#include <QCoroTask>
#include <QString>
#include "features/memos/presentation/sheets/confirm_dialog_card.h"

#include <QWidget>

namespace orsel {

struct ConfirmDialogOptions {
    QString title;
    QString message;
    QString confirmLabel;
    QString confirmKey;  // objectName of the confirm button, when given
    bool destructive = false;
};

// The question every destructive or weighty action of the memo screens asks first.
class OrselBimConfirmDialog final : public ConfirmDialogCard {
    Q_OBJECT

public:
    explicit OrselBimConfirmDialog(const ConfirmDialogOptions& options, QWidget* parent = nullptr);
};

// Opens the dialog over context's window; true only when the confirm button was pressed.
QCoro::Task<bool> showOrselBimConfirmDialog(QWidget* context, ConfirmDialogOptions options);

}  // namespace orsel
