#pragma once

#include "features/memos/domain/memo_space_destination.h"

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace orsel {

// The row of the share page that names the space the memo goes to. With a choice of spaces it
// shows a chevron and a click opens the choice; with one space it does not react.
class SharedMemoSpaceButton final : public QAbstractButton {
    Q_OBJECT

public:
    SharedMemoSpaceButton(bool canChoose, std::function<void()> onTap, QWidget* parent = nullptr);

    void setDestination(const MemoSpaceDestination& destination);
    [[nodiscard]] bool canChoose() const { return m_canChoose; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_canChoose = false;
    std::function<void()> m_onTap;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
};

}  // namespace orsel
