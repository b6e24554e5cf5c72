#pragma once

#include <QWidget>

namespace orsel {

// The "DEV" ribbon across the top right corner of development builds. It covers the window
// without taking any input.
class DevCornerBanner final : public QWidget {
    Q_OBJECT

public:
    explicit DevCornerBanner(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orsel
