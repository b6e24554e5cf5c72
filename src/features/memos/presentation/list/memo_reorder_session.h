#pragma once

#include "features/memos/application/memo_store.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace orsel {

class MessageBarModel;

// Reorder mode of the inbox tab: the order previewed while the user drags rows, and its saving as
// single moves when the mode is left. A failed save keeps the mode and the preview for a retry.
class MemoReorderSession final : public QObject {
    Q_OBJECT

public:
    struct Setup {
        std::function<QCoro::Task<>(MemoMove)> reorderMemo;
        std::function<MessageBarModel*()> messageBars;
    };

    explicit MemoReorderSession(Setup setup, QObject* parent = nullptr);

    [[nodiscard]] bool isReordering() const { return m_reordering; }
    [[nodiscard]] bool isSavingOrder() const { return m_savingOrder; }
    [[nodiscard]] const std::optional<QStringList>& previewOrder() const { return m_previewOrder; }

    // The order to show for the open memos (ids in display order).
    [[nodiscard]] QStringList visibleOrder(const QStringList& openIds) const;
    // Enters reorder mode, or saves and leaves it; nothing while a save runs.
    QCoro::Task<> toggle(QStringList openIds);
    // A finished drag; ignored while saving.
    void moveEntry(const QStringList& visibleIds, int from, int to);

Q_SIGNALS:
    void stateChanged();

private:
    Setup m_setup;
    bool m_reordering = false;
    bool m_savingOrder = false;
    std::optional<QStringList> m_previewOrder;
};

}  // namespace orsel
