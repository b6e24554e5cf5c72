#pragma once

#include <QAbstractButton>

namespace orsel {

// The round checkbox at the start of a memo row.
class MemoRowCheckbox final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MemoRowCheckbox(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orsel
