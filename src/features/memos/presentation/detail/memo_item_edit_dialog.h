#pragma once

#include "features/memos/domain/memo_item.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace orsel {

// The dialog that changes a checklist item's text: "취소" closes it without a result, "저장"
// (enabled for a text that is not blank) and Enter close it with the trimmed text; Shift+Enter
// breaks the line.
class MemoItemEditDialog final : public QWidget {
    Q_OBJECT

public:
    explicit MemoItemEditDialog(const MemoItem& item, QWidget* parent = nullptr);

    [[nodiscard]] QPlainTextEdit* input() const { return m_input; }
    // The widest the dialog gets; the overlay keeps it inside the window.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void save();
    void fitInput();

    QPlainTextEdit* m_input = nullptr;
    QPushButton* m_save = nullptr;
    // Whether the text was savable at the last change, which is what the Enter key goes by.
    bool m_canSave = false;
};

// Shows the dialog over context's window: the new text, trimmed, or nothing when cancelled or
// dismissed.
QCoro::Task<std::optional<QString>> showMemoItemEditDialog(QWidget* context, MemoItem item);

}  // namespace orsel
