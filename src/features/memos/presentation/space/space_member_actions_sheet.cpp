/*
 * Presents a member's name with the offered actions and hands the choice back to a waiting
 * coroutine. A tapped tile calls finish, which emits the signal and then closes the overlay with
 * the action stored as an integer. showSpaceMemberActionsSheet awaits that result and turns it
 * back into the enum, or returns no value when nothing was chosen.
 */
#include "features/memos/presentation/space/space_member_actions_sheet.h"

#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/widgets/elided_label.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/space/space_action_tile.h"
#include "features/memos/presentation/space/space_management_style.h"

#include <QVBoxLayout>

namespace orsel {

// With neither action offered the sheet would hold only its heading, so callers check first, as
// SpaceManagementTab does through memberHasActions.
SpaceMemberActionsSheet::SpaceMemberActionsSheet(const QString& displayName, Offer offer, QWidget* parent)
    : QWidget(parent)
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    setObjectName(QStringLiteral("spaceMemberActionsSheet"));
    auto* column = new QVBoxLayout(this);
    // The side margins are zero so that the tiles span the sheet; the heading below sets its own
    // padding.
    column->setContentsMargins(0, 0, 0, style.sheetBottomPadding);
    column->setSpacing(0);

    auto* heading = new QWidget(this);
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(style.sheetPadding, style.sheetTopPadding, style.sheetPadding,
                                      style.sheetHeadingGap);
    headingColumn->setSpacing(style.sheetHeadingSpacing);
    auto* name = new ElidedLabel(displayName, heading);
    name->setObjectName(QStringLiteral("spaceMemberSheetName"));
    name->setFont(appFont(style.sheetTitleSize, QFont::Bold));
    setTextColor(name, style.text);
    headingColumn->addWidget(name);
    headingColumn->addWidget(
        plainTextLabel(QStringLiteral("멤버 관리"), style.sheetSubtitleSize, QFont::Normal, style.muted, heading));
    column->addWidget(heading);

    const auto entry = [&](const QString& key, char32_t icon, const QString& label, std::optional<QRgb> tone,
                           SpaceMemberAction action) {
        SpaceActionTile::Setup setup;
        setup.key = key;
        setup.icon = icon;
        setup.label = label;
        setup.color = tone;
        setup.showChevron = false;
        // The action is captured by value because the tap comes long after this helper has gone.
        // The sheet is the tile's parent, so it outlives the handler.
        setup.onTap = [this, action] { finish(action); };
        column->addWidget(new SpaceActionTile(std::move(setup), this));
    };
    if (offer.report)
        entry(QStringLiteral("reportSpaceMember"), icons::kFlag, QStringLiteral("사용자 신고"), std::nullopt,
              SpaceMemberAction::report);
    // The tone colours both icon and label; the report entry passes none and keeps the usual
    // accent and text colours.
    if (offer.block)
        entry(QStringLiteral("blockSpaceMember"), icons::kBlock, QStringLiteral("사용자 차단"), style.destructive,
              SpaceMemberAction::block);
}

void SpaceMemberActionsSheet::finish(SpaceMemberAction action)
{
    // Emitted before the overlay is told to finish, and nothing uses the sheet after that call.
    Q_EMIT chosen(action);
    // Sent as a plain integer, 0 for report and 1 for block, and cast back by the function below;
    // both sides must change together.
    OverlayHost::finish(this, QVariant::fromValue(static_cast<int>(action)));
}

QCoro::Task<std::optional<SpaceMemberAction>> showSpaceMemberActionsSheet(QWidget* context, QString displayName,
                                                                          SpaceMemberActionsSheet::Offer offer)
{
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the sheet is created, as it has no parent that would delete it. The caller
    // cannot tell this case from a dismissal.
    if (!host)
        co_return std::nullopt;
    auto* sheet = new SpaceMemberActionsSheet(displayName, offer);
    // Sized to its entries.
    const OverlayHost::SheetHeight height;
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // An invalid QVariant must be caught as well: its toInt gives 0, which would be taken for the
    // report action.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return static_cast<SpaceMemberAction>(result->toInt());
}

}  // namespace orsel
