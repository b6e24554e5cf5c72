#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace orsel {

// One transient message: its text, how long it stays, and at most one action.
struct MessageBarEntry {
    QString text;
    int durationMs = 4000;
    QString actionLabel;
    std::function<void()> action;
};

// The queue of transient messages of one screen. The first entry is shown; it leaves when its
// duration ends, when closed, or when its action runs, and the next one follows. A display
// renders current(); tests assert on the model directly.
class MessageBarModel final : public QObject {
    Q_OBJECT

public:
    // replaceCurrent removes the shown entry before the new one is queued; queue lets it follow.
    enum class Placement { replaceCurrent, queue };

    explicit MessageBarModel(QObject* parent = nullptr);

    int show(MessageBarEntry entry, Placement placement);
    [[nodiscard]] const MessageBarEntry* current() const;
    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }

    void dismissCurrent();
    // Runs the shown entry's action once and removes the entry.
    void triggerAction();
    void clear();

Q_SIGNALS:
    void currentChanged();

private:
    struct Item {
        int id = 0;
        MessageBarEntry entry;
    };

    void removeFirst();
    void startCurrent();

    std::vector<Item> m_entries;
    QTimer m_timer;
    int m_nextId = 1;
};

}  // namespace orsel
