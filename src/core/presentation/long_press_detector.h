#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace orsel {

// Reports a press held still on a widget (to start a selection or date a memo). Movement beyond
// a few pixels or an early release cancels it; a short press stays an ordinary click.
class LongPressDetector final : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultDelayMs = 500;
    static constexpr int kSlop = 8;

    explicit LongPressDetector(QWidget* target, int delayMs = kDefaultDelayMs);

Q_SIGNALS:
    void longPressed(QPoint position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    QTimer m_timer;
    QPoint m_pressPosition;
    bool m_fired = false;
};

}  // namespace orsel
