#pragma once

#include <QPolygonF>
#include <QWidget>

namespace orsel {

// The "DEV" ribbon of development builds, across the top end corner of the window, which the
// window's frame leaves to it (see WindowsDesktopLayout::reserveTopEndCorner): every other corner
// holds a control on some screen. It takes no input.
class DevCornerBanner final : public QWidget {
    Q_OBJECT

public:
    explicit DevCornerBanner(QWidget* parent);

    // The ribbon's outline, in this widget's coordinates.
    [[nodiscard]] QPolygonF ribbonArea() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orsel
