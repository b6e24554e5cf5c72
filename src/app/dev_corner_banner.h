#pragma once

#include <QPolygonF>
#include <QWidget>

namespace orsel {

// The "DEV" ribbon of development builds, across the bottom left corner of the screens: the one
// corner where no control lies (the top ones hold the window and app bar buttons, the bottom
// right the last tab). It takes no input.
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
