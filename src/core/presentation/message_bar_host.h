#pragma once

#include "core/presentation/message_bar_model.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace orsel {

// Renders the current entry of a MessageBarModel as a floating bar at the bottom of its parent,
// above the highest floor (MessageBarFloor) that shows there. Use one per screen that reports
// results; it lets go of the model when destroyed. It does not raise itself: whoever stacks the
// layers of the parent decides what lies over it.
class MessageBarHost final : public QWidget {
    Q_OBJECT

public:
    MessageBarHost(MessageBarModel* model, QWidget* parent);

    [[nodiscard]] MessageBarModel* model() const { return m_model; }
    // Places the bar for the parent's size and floors.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    [[nodiscard]] int floorTop() const;

    QPointer<MessageBarModel> m_model;
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace orsel
