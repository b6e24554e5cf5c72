/*
 * Builds a tappable row from parts added in order: a lead box holding the icon or a loading mark,
 * the label, and a chevron when asked for. The SpaceTile base receives the tap callback, which is
 * empty when the tile is busy. The busy state is fixed at construction, so a tile that must turn
 * busy is replaced by a new one. The divider function is separate and makes the line that callers
 * put between two tiles.
 */
#include "features/memos/presentation/space/space_action_tile.h"

#include "core/presentation/material_icons.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"
#include "features/memos/presentation/space/space_management_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace orsel {

namespace {

// A busy tile is a plain row: no highlight invites a tap that would do nothing.
std::function<void()> unlessBusy(std::function<void()> onTap, bool busy)
{
    return busy ? std::function<void()>() : std::move(onTap);
}

}  // namespace

// Only onTap is moved out of setup here; the key, label, colour and flags are still read below, so
// setup must not be moved as a whole.
SpaceActionTile::SpaceActionTile(Setup setup, QWidget* parent)
    : SpaceTile(kSpaceManagementStyle.actionTileHeight, unlessBusy(std::move(setup.onTap), setup.busy), parent),
      m_busy(setup.busy)
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    setObjectName(setup.key);
    setAccessibleName(setup.label);
    // Without a colour the icon and the label differ, accent and text; a given colour replaces
    // both.
    const QRgb iconColor = setup.color.value_or(style.accent);
    const QRgb labelColor = setup.color.value_or(style.text);

    // The loading mark takes the icon's place, so the label does not move when it appears.
    auto* lead = new QWidget(this);
    // The box is 22 a side, so a loading indicator of 18 centred in it keeps 2 free all round.
    lead->setFixedSize(style.actionIconSize, style.actionIconSize);
    auto* leadLayout = new QHBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    if (m_busy) {
        auto* loading = new OrselBimLoadingIndicator(color(iconColor), style.loadingIndicatorSize, lead);
        loading->setObjectName(setup.key + QStringLiteral("Loading"));
        leadLayout->addWidget(loading, 0, Qt::AlignCenter);
    } else {
        leadLayout->addWidget(new MaterialIconMark(setup.icon, iconColor, style.actionIconSize, lead), 0,
                              Qt::AlignCenter);
    }
    addPart(lead);

    auto* label = new QLabel(setup.label, this);
    label->setObjectName(setup.key + QStringLiteral("Label"));
    label->setFont(appFont(style.actionLabelSize, QFont::DemiBold));
    setTextColor(label, labelColor);
    addPart(label, 1);

    if (setup.showChevron)
        addPart(new MaterialIconMark(icons::kChevronRight, style.trailingMark, style.chevronSize, this));
}

QWidget* spaceTileDivider(QWidget* parent)
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    // The line is inset by the tiles' own side padding: in a card 300 wide it runs from 16 to 284.
    layout->setContentsMargins(style.tileHorizontalPadding, 0, style.tileHorizontalPadding, 0);
    auto* line = new QFrame(holder);
    line->setFixedHeight(style.dividerHeight);
    // The frame has no shape and so draws nothing itself; the line that is seen is its filled
    // background.
    line->setAutoFillBackground(true);
    setGroundColor(line, style.divider);
    layout->addWidget(line);
    holder->setFixedHeight(style.dividerHeight);
    return holder;
}

}  // namespace orsel
