#pragma once

#include "core/time/date_time.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace orsel {

// What one day of the month grid shows.
struct CalendarDayLook {
    DateTime day;
    bool focused = false;
    bool input = false;
    bool today = false;
    bool inMonth = true;
    bool sunday = false;
    int memoCount = 0;
    std::optional<QString> holiday;
};

// One day of the month grid; it only paints and reports taps and long presses.
class CalendarDayCell final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarDayCell(QWidget* parent = nullptr);

    void setLook(CalendarDayLook look);
    [[nodiscard]] const CalendarDayLook& look() const { return m_look; }
    void setLongPressEnabled(bool enabled) { m_longPressEnabled = enabled; }

Q_SIGNALS:
    void tapped(orsel::DateTime day);
    void longPressed(orsel::DateTime day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintGround(QPainter& painter, const QRectF& box) const;
    void paintMarker(QPainter& painter, const QRectF& box, QRectF line) const;

    CalendarDayLook m_look;
    QWidget* m_inputBox = nullptr;
    class LongPressDetector* m_longPress = nullptr;
    bool m_longPressEnabled = false;
};

}  // namespace orsel
