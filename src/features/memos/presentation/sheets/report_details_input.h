#pragma once

#include <QPlainTextEdit>

namespace orsel {

// The details input of the report sheet: it takes no more than the report's limit of characters,
// whether typed, composed by an input method, pasted or dropped. What does not fit is never
// inserted, so the undo history holds only real edits.
class ReportDetailsInput final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ReportDetailsInput(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // What of inserted fits in place of [from, to) of the text.
    [[nodiscard]] QString fitting(const QString& inserted, qsizetype from, qsizetype to) const;
    // ... in place of the selection, or at the cursor.
    [[nodiscard]] QString fittingAtCursor(const QString& inserted) const;
};

}  // namespace orsel
