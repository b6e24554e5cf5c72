/*
 * Draws the space's members as a row of round child widgets placed by hand, without a layout.
 * setMembers takes the members to show from shownSpaceMembers, gives each a colour and either an
 * initial or a person icon, adds a count mark for hidden ones and then fixes its own size to fit.
 * A changed list rebuilds all marks; nothing is updated in place.
 */
#include "features/memos/presentation/inbox/member_marks.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/plain_tool_tip.h"
#include "features/memos/presentation/shared/app_bar_style.h"
#include "features/memos/presentation/inbox/memo_member_palette.h"

#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace orsel {

namespace {

// One round mark.
class MemberMark final : public QWidget {
public:
    MemberMark(const QString& key, MemberColors colors, QWidget* parent) : QWidget(parent), m_colors(std::move(colors))
    {
        setObjectName(key);
        const int side = kAppBarStyle.markRadius * 2;
        setFixedSize(side, side);
    }
    // Does not ask for a repaint, so it must be called before the mark is first painted.
    void setIconShown(bool shown) { m_icon = shown; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppBarStyle& style = kAppBarStyle;
        // Half the pen width inward, as the pen is centred on the outline and would otherwise be
        // clipped at the edges.
        const qreal inset = style.markRingWidth / 2;
        painter.setPen(QPen(color(style.markRing), style.markRingWidth));
        painter.setBrush(m_colors.background);
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        if (m_icon)
            paintMaterialIcon(painter, rect(), icons::kPersonOutline, m_colors.foreground, style.markIconSize);
    }

private:
    MemberColors m_colors;
    bool m_icon = false;
};

QLabel* centredLabel(QWidget* parent, const QString& key, const QString& text, QColor tone, qreal size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(appFont(size, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, tone);
    label->setPalette(palette);
    label->setGeometry(parent->rect());
    // Lets the mouse through to the mark beneath, where setMembers puts the name tooltip.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

MemberMarks::MemberMarks(QWidget* parent) : QWidget(parent) {}

QString MemberMarks::initialOf(const QString& displayName)
{
    const QString name = displayName.trimmed();
    if (name.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // Steps over a whole grapheme, so an emoji or letter made of several code units is not cut
    // apart. " kim" gives "K"; upper-casing may lengthen the result, as "ß" becomes "SS".
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

void MemberMarks::clear()
{
    // findChildren returns a list of its own, so the loop may delete as it goes. The labels go
    // with their marks.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

void MemberMarks::setMembers(const QList<MemoSpaceMember>& members, bool personal)
{
    // The comparison includes the order of the members, as a new order means new positions.
    if (m_shown && m_shown->first == members && m_shown->second == personal)
        return;
    m_shown.emplace(members, personal);
    const AppBarStyle& style = kAppBarStyle;
    clear();
    const ShownMembers shown = shownSpaceMembers(members, personal);
    QStringList ids;
    for (const MemoSpaceMember& member : shown.shown)
        ids.append(member.userId);
    const QHash<QString, int> indexes = memberPaletteIndexes(ids);
    int position = 0;
    for (const MemoSpaceMember& member : shown.shown) {
        const MemberColors colors = memberPalette().at(indexes.value(member.userId));
        const QString key =
            personal ? QStringLiteral("personalSpaceMark") : QStringLiteral("spaceMemberMark-") + member.userId;
        auto* mark = new MemberMark(key, colors, this);
        mark->move(position * style.markStep, 0);
        const QString name = member.displayName.trimmed();
        setPlainToolTip(mark, name.isEmpty() ? QStringLiteral("이름 없는 멤버") : name);
        const QString initial = initialOf(name);
        if (initial.isEmpty())
            mark->setIconShown(true);
        else
            centredLabel(mark, QStringLiteral("spaceMemberInitial-") + member.userId, initial, colors.foreground,
                         style.markInitialSize);
        // Needed because a child added to a parent that is already visible stays hidden until
        // shown.
        mark->show();
        ++position;
    }
    if (shown.hiddenCount > 0) {
        auto* more = new MemberMark(QStringLiteral("additionalSpaceMemberCount"),
                                    MemberColors{color(style.markCountGround), color(style.markCountText)}, this);
        more->move(position * style.markStep, 0);
        centredLabel(more, QStringLiteral("additionalSpaceMemberCountText"),
                     QStringLiteral("+%1").arg(shown.hiddenCount), color(style.markCountText), style.markCountSize);
        more->show();
        ++position;
    }
    const int circles = position;
    // The first circle takes the full diameter and each further one a step, the count mark
    // included. With a radius of 14 and a step of 20, for example, four circles need 28 + 3 * 20 =
    // 88. No circles are a case of their own, as the formula would still give a width.
    setFixedSize(circles == 0 ? 0 : 2 * style.markRadius + style.markStep * (circles - 1), 2 * style.markRadius);
}

}  // namespace orsel
