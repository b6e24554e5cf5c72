#pragma once

#include <QAbstractButton>

#include <functional>

class QHBoxLayout;

namespace orsel {

// The pressable row of the space tab's cards: a horizontal layout of marks and labels on a ground
// that lights up under the pointer. Without an action it is a plain row: no hover, no focus, and
// clicks do nothing.
class SpaceTile : public QAbstractButton {
    Q_OBJECT

public:
    SpaceTile(int height, std::function<void()> onTap, QWidget* parent = nullptr);

    [[nodiscard]] bool isTappable() const { return static_cast<bool>(m_onTap); }

protected:
    // Adds a child that lets the pointer through to the tile.
    void addPart(QWidget* part, int stretch = 0);

    [[nodiscard]] bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> m_onTap;
    QHBoxLayout* m_row = nullptr;
    bool m_hovered = false;
};

}  // namespace orsel
