#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

class QBoxLayout;

namespace orsel {

// Brings the children of a box layout in line with a list of keys: a child whose key stays is
// kept and only refreshed, so its focus, typed text, input-method composition and scroll
// position survive a store notification; new keys get new children, missing keys lose theirs.
// Each child's objectName is its key.
class KeyedChildren final {
public:
    using Create = std::function<QWidget*(const QString& key)>;
    using Refresh = std::function<void(QWidget* child, const QString& key)>;

    // Children are placed from layout index firstIndex on; items before it are left alone.
    explicit KeyedChildren(QBoxLayout* layout, int firstIndex = 0);

    void update(const QStringList& keys, const Create& create, const Refresh& refresh = {});
    [[nodiscard]] QWidget* find(const QString& key) const;
    [[nodiscard]] QStringList keys() const { return m_order; }

private:
    QBoxLayout* m_layout;
    int m_firstIndex;
    std::map<QString, QPointer<QWidget>> m_children;
    QStringList m_order;
};

}  // namespace orsel
