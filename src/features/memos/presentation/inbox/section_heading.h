#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace orsel {

// The heading of the inbox's memo section: "메모", the count, the reorder button and the arrow that
// collapses the list. The whole row toggles the list.
class SectionHeading final : public QWidget {
    Q_OBJECT

public:
    struct State {
        int count = 0;
        bool expanded = true;
        bool reordering = false;
        // Otherwise the reorder slot stays empty.
        bool reorderOffered = false;
    };

    explicit SectionHeading(QWidget* parent = nullptr);

    void setState(State state);
    [[nodiscard]] const State& state() const { return m_state; }

Q_SIGNALS:
    void expansionToggled();
    void reorderToggled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    State m_state;
    QLabel* m_count = nullptr;
    QWidget* m_slot = nullptr;
    QToolButton* m_reorder = nullptr;
    QLabel* m_arrow = nullptr;
};

}  // namespace orsel
