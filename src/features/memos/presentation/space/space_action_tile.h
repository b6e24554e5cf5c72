#pragma once

#include "features/memos/presentation/space/space_tile.h"

#include <QColor>

#include <optional>

namespace orsel {

// One space action: icon, label and, when asked, a trailing chevron. A tile with a colour draws
// its icon and label in it (the red leave action). A busy tile shows the loading mark in place of
// its icon and ignores taps.
class SpaceActionTile final : public SpaceTile {
    Q_OBJECT

public:
    struct Setup {
        QString key;
        char32_t icon = 0;
        QString label;
        std::function<void()> onTap;
        std::optional<QRgb> color;
        bool showChevron = true;
        bool busy = false;
    };

    explicit SpaceActionTile(Setup setup, QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

// The thin line between two tiles of a card.
[[nodiscard]] QWidget* spaceTileDivider(QWidget* parent);

}  // namespace orsel
