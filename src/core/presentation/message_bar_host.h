#pragma once

#include "core/presentation/message_bar_model.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace orsel {

// Renders the current entry of a MessageBarModel as a floating bar at the bottom of its parent.
// Use one per screen that reports results; it lets go of the model when destroyed.
class MessageBarHost final : public QWidget {
    Q_OBJECT

public:
    MessageBarHost(MessageBarModel* model, QWidget* parent);

    [[nodiscard]] MessageBarModel* model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();

    QPointer<MessageBarModel> m_model;
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace orsel
