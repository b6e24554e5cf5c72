#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace orsel {

// One child at a time in a host widget, chosen by key: the same key keeps the child (and its
// state), another key replaces it. For gates that show one of several screens; a list of keyed
// children is KeyedChildren.
class KeyedSlot final {
public:
    using Create = std::function<QWidget*(QWidget* parent)>;

    // Gives host a layout of its own, which the slot fills.
    explicit KeyedSlot(QWidget* host);

    // Answers the shown child: the kept one, or the new one made by create in the host.
    QWidget* show(const QString& key, const Create& create);
    [[nodiscard]] QWidget* current() const { return m_child; }
    [[nodiscard]] const std::optional<QString>& key() const { return m_key; }

    // The child is hidden and taken out at once and deleted from the event loop, after whatever
    // was queued for deletion before it.
    void clear();
    // The child, and every child cleared before whose deletion is still queued, is deleted now; for
    // the owner's teardown, which runs from the inside out.
    void destroyNow();

private:
    QWidget* m_host;
    QPointer<QWidget> m_child;
    std::optional<QString> m_key;
    std::vector<QPointer<QWidget>> m_cleared;
};

}  // namespace orsel
