#pragma once

#include "core/presentation/overlay_host.h"

#include <QWidget>

namespace orsel {

// One layer of the OverlayHost: a scrim covering the host and the content placed by kind.
class OverlayLayer final : public QWidget {
    Q_OBJECT

public:
    // dialogRadius rounds the card of a dialog.
    OverlayLayer(OverlayHost* host, QWidget* content, OverlayHost::Kind kind, bool dismissible, qreal dialogRadius = 0);

    [[nodiscard]] QWidget* content() const { return m_content; }
    [[nodiscard]] bool isDismissible() const { return m_dismissible; }

    void setSheetHeight(OverlayHost::SheetHeight height) { m_sheetHeight = height; }
    void setAnchor(const QRect& anchor) { m_anchor = anchor; }
    void placeContent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleSheetDrag(QEvent* event);
    void placeDialog();

    OverlayHost* m_host = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_frame = nullptr;
    OverlayHost::Kind m_kind;
    bool m_dismissible = true;
    OverlayHost::SheetHeight m_sheetHeight;
    QRect m_anchor;
    std::optional<int> m_dragStartY;
    int m_dragOffset = 0;
};

}  // namespace orsel
