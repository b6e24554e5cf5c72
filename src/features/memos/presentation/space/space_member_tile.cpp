/*
 * Lays out one member's row: a painted avatar, the name above the marks that say who the member
 * is, and a trailing icon when the row can be tapped. The tile copies the member and builds its
 * parts from it once, so a changed member needs a new tile, which the tab makes when it rebuilds.
 * The object names end in the user id, so the parts of different rows can be told apart.
 */
#include "features/memos/presentation/space/space_member_tile.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/elided_label.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "features/memos/presentation/space/space_management_style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orsel {

namespace {

// A disc with a person icon on it. The own flag picks the colour pair for both and does not change
// afterwards.
class MemberAvatar final : public QWidget {
public:
    MemberAvatar(bool own, QWidget* parent) : QWidget(parent), m_own(own)
    {
        const int side = kSpaceManagementStyle.avatarSide;
        // The fixed square makes the ellipse painted below a circle: with a side of 40 its radius
        // is 20.
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const SpaceManagementStyle& style = kSpaceManagementStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the disc is fill alone, so it can reach the widget's edges with no outline
        // to be cut off.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(m_own ? style.ownAvatarGround : style.avatarGround));
        painter.drawEllipse(QRectF(rect()));
        paintMaterialIcon(painter, rect(), icons::kPerson, color(m_own ? style.ownAvatarIcon : style.avatarIcon),
                          style.avatarIconSize);
    }

private:
    bool m_own;
};

}  // namespace

SpaceMemberTile::SpaceMemberTile(const MemoSpaceMember& member, std::function<void()> onTap, QWidget* parent)
    : SpaceTile(kSpaceManagementStyle.memberTileHeight, std::move(onTap), parent), m_member(member)
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    setObjectName(QStringLiteral("spaceMember-") + member.userId);
    setAccessibleName(member.displayName);

    auto* avatar = new MemberAvatar(member.isCurrentUser, this);
    avatar->setObjectName(QStringLiteral("spaceMemberAvatar-") + member.userId);
    addPart(avatar);

    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.memberTextGap);
    // This stretch and the equal one after the marks share the spare height, so the two texts stay
    // in the middle of the tile as a pair.
    column->addStretch(1);
    auto* name = new ElidedLabel(member.displayName, texts);
    name->setObjectName(QStringLiteral("spaceMemberName-") + member.userId);
    name->setFont(appFont(style.memberNameSize, QFont::DemiBold));
    setTextColor(name, style.text);
    column->addWidget(name);
    // The marks are in the accent colour for the user's own row and muted for the others.
    QLabel* marks = plainTextLabel(marksOf(member), style.memberMarksSize, QFont::Normal,
                                   member.isCurrentUser ? style.accent : style.muted, texts);
    marks->setObjectName(QStringLiteral("spaceMemberMarks-") + member.userId);
    column->addWidget(marks);
    column->addStretch(1);
    addPart(texts, 1);

    // Asks the base instead of testing onTap, which was moved into the base and no longer tells
    // whether an action was given.
    if (isTappable()) {
        auto* more = new MaterialIconMark(icons::kMoreVert, style.trailingMark, style.moreIconSize, this);
        more->setObjectName(QStringLiteral("spaceMemberMore-") + member.userId);
        addPart(more);
    }
}

// The two flags are independent, and the user's own mark comes first. A member with neither flag
// gets the plain word for a member, so the line under the name is never empty.
QString SpaceMemberTile::marksOf(const MemoSpaceMember& member)
{
    QStringList marks;
    if (member.isCurrentUser)
        marks << QStringLiteral("나");
    if (member.isOwner)
        marks << QStringLiteral("방장");
    return marks.isEmpty() ? QStringLiteral("멤버") : marks.join(QStringLiteral(" · "));
}

}  // namespace orsel
