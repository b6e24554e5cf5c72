#pragma once

#include <QWidget>

namespace orsel {

// The card every dialog of the OverlayHost lies on: white, rounded, with a thin border. The
// content paints no ground of its own; when the window leaves the card less height than the
// content needs, the content scrolls inside the card. Use it only through OverlayHost::showDialog.
class DialogSurface final : public QWidget {
    Q_OBJECT

public:
    DialogSurface(QWidget* content, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};

}  // namespace orsel
