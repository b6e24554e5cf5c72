#pragma once

#include "features/memos/domain/memo_space_destination.h"

#include <QWidget>

#include <optional>

namespace orsel {

// What the space switcher answers: a space to switch to, or the request to add one.
struct SpaceSwitchResult {
    std::optional<QString> spaceId;
    bool addSpace = false;
};

// The menu under the inbox title: one row per space with its new-memo count and, when offered,
// "새 공간 만들기 또는 참여". The rows are the spaces known when it opened; their counts follow
// setCurrentValues while it is open.
class SpaceSwitcherMenu final : public QWidget {
    Q_OBJECT

public:
    SpaceSwitcherMenu(QList<MemoSpaceDestination> destinations, std::optional<QString> currentSpaceId, bool canAdd,
                      QWidget* parent = nullptr);

    // A refreshed list; spaces it lacks keep the values they had when the menu opened.
    void setCurrentValues(const QList<MemoSpaceDestination>& destinations);
    [[nodiscard]] MemoSpaceDestination shownValue(const QString& spaceId) const;

    [[nodiscard]] static std::optional<SpaceSwitchResult> decode(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QList<MemoSpaceDestination> m_opened;
    QList<MemoSpaceDestination> m_current;
    std::optional<QString> m_currentSpaceId;
    bool m_canAdd = false;
};

}  // namespace orsel
