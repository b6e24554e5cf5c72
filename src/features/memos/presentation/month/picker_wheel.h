#pragma once

#include <QRgb>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace orsel {

// A wheel of text entries under a fixed band across its middle: the entry in the band is the
// chosen one. The mouse wheel moves one entry per notch; a drag carries the entries with the
// pointer and settles on the entry nearest the band when released. Meant for short fixed lists
// such as years or months, not for long or lazily loaded ones.
class PickerWheel final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int itemHeight = 44;
        qreal textSize = 16;
        QRgb band = 0;
        QRgb chosenText = 0;
        QRgb otherText = 0;
        int hintWidth = 120;
        int minimumWidth = 60;
    };

    PickerWheel(QStringList entries, int current, const Look& look, QWidget* parent = nullptr);

    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }
    // The band that marks the chosen entry, in the wheel's coordinates.
    [[nodiscard]] QRect bandRect() const;
    // The entry whose middle lies nearest the band's middle as the wheel is drawn now.
    [[nodiscard]] int entryAtBand() const;
    // Settles on index at once, clamped to the entries.
    void setCurrentIndex(int index);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The wheel settled on another entry.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] qreal maxOffset() const;
    void settleNearest();

    QStringList m_entries;
    Look m_look;
    int m_current = 0;
    // How far the entries are scrolled: entry i sits in the band at i * itemHeight.
    qreal m_offset = 0;
    // Wheel turns smaller than a notch (high-resolution wheels, touchpads) add up here.
    int m_pendingAngle = 0;
    struct Drag {
        int startY = 0;
        qreal startOffset = 0;
    };
    std::optional<Drag> m_drag;
};

}  // namespace orsel
