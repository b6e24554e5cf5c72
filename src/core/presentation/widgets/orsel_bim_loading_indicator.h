#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

namespace orsel {

// The one loading mark of the application: three dots swelling and fading in a travelling wave.
// Use it wherever a screen waits, never a spinning ring.
class OrselBimLoadingIndicator final : public QWidget {
    Q_OBJECT

public:
    struct Dot {
        QPointF center;
        qreal radius = 0;
        qreal opacity = 0;
    };

    OrselBimLoadingIndicator(QColor color, qreal size, QWidget* parent = nullptr);

    // Dot i (0 to 2) of a canvas at animation value t (0 to 1).
    [[nodiscard]] static Dot dotAt(QSizeF canvas, qreal t, int index);
    [[nodiscard]] qreal animationValue() const;
    [[nodiscard]] QColor color() const { return m_color; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    qreal m_size;
    QTimer m_ticker;
    QElapsedTimer m_clock;
};

}  // namespace orsel
