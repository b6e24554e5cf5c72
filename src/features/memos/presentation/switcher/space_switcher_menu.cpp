/*
 * Shows a list of spaces and closes with a string that names the chosen row. Each row carries its
 * answer as a token, "add:" or "space:" plus an id, which MenuRow hands to OverlayHost::finish and
 * decode turns back into a SpaceSwitchResult. Two lists feed the rows: m_opened fixes which spaces
 * appear and in what order, m_current supplies fresher values for them. A refresh replaces
 * m_current and rebuilds the rows from scratch, so no pointer to a row may be kept across
 * setCurrentValues.
 */
#include "features/memos/presentation/switcher/space_switcher_menu.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/retire_widget.h"
#include "core/presentation/widgets/elided_label.h"
#include "features/memos/presentation/shared/app_bar_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orsel {

namespace {

// Tokens shared by rebuild, which writes them, and decode, which reads them. The prefix keeps ids
// apart from the add request: a space with the id "add:" would travel as "space:add:".
const QString kAddToken = QStringLiteral("add:");
const QString kSpaceToken = QStringLiteral("space:");

// A clickable row of the menu that closes it with its result.
class MenuRow final : public QWidget {
public:
    // The key becomes the object name, by which the row can be found; the result is the token sent
    // when the row is chosen.
    MenuRow(const QString& key, QString result, QWidget* parent) : QWidget(parent), m_result(std::move(result))
    {
        setObjectName(key);
        setFixedSize(kAppBarStyle.menuItemWidth, kAppBarStyle.menuItemHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Taking the press keeps the release here, not with the overlay layer below.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The widget that took the press also gets the release, even when the pointer has left it.
        // Checking the position lets the user cancel by dragging off the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            OverlayHost::finish(this, m_result);
    }

private:
    QString m_result;
};

// Makes a label holding a square icon of menuIconSize. The parent owns it, and the caller places
// it in a layout.
QLabel* icon(QWidget* parent, char32_t code, QRgb tone)
{
    auto* label = new QLabel(parent);
    const int side = kAppBarStyle.menuIconSize;
    label->setPixmap(materialIcon(code, color(tone), side).pixmap(side, side));
    return label;
}

}  // namespace

// m_current is copied from m_opened, not from the parameter, which has been moved from by then.
// This relies on m_opened being declared first in the class. The layout must exist before rebuild,
// which fetches it through layout().
SpaceSwitcherMenu::SpaceSwitcherMenu(QList<MemoSpaceDestination> destinations, std::optional<QString> currentSpaceId,
                                     bool canAdd, QWidget* parent)
    : QWidget(parent), m_opened(std::move(destinations)), m_current(m_opened),
      m_currentSpaceId(std::move(currentSpaceId)), m_canAdd(canAdd)
{
    setObjectName(QStringLiteral("spaceSwitcherMenu"));
    const AppBarStyle& style = kAppBarStyle;
    setFixedWidth(style.menuWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.menuSidePadding, style.menuVerticalPadding, style.menuSidePadding,
                               style.menuVerticalPadding);
    layout->setSpacing(0);
    rebuild();
}

MemoSpaceDestination SpaceSwitcherMenu::shownValue(const QString& spaceId) const
{
    // The refreshed list is searched first, then the one from opening. An id found in neither
    // gives a default-constructed destination.
    for (const MemoSpaceDestination& each : m_current) {
        if (each.spaceId == spaceId)
            return each;
    }
    for (const MemoSpaceDestination& each : m_opened) {
        if (each.spaceId == spaceId)
            return each;
    }
    return {};
}

void SpaceSwitcherMenu::setCurrentValues(const QList<MemoSpaceDestination>& destinations)
{
    // Spaces that are new in this list get no row, since rebuild walks m_opened.
    m_current = destinations;
    rebuild();
}

void SpaceSwitcherMenu::rebuild()
{
    const AppBarStyle& style = kAppBarStyle;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The old rows have to leave the layout before new ones are added, or each refresh would
    // append a second set.
    retireLayoutWidgets(layout);
    for (const MemoSpaceDestination& opened : m_opened) {
        const MemoSpaceDestination value = shownValue(opened.spaceId);
        // An empty optional equals no id, so without a current space no row is bold or checked.
        const bool current = m_currentSpaceId == opened.spaceId;
        auto* row = new MenuRow(QStringLiteral("switchSpace-") + opened.spaceId, kSpaceToken + opened.spaceId, this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(style.menuIconGap);
        line->addWidget(
            icon(row, value.isPersonal ? icons::kLock : icons::kGroup, current ? style.accent : style.muted));
        // A long name is cut with "…" to what the count and the check leave it.
        auto* name = new ElidedLabel(value.name, row);
        name->setObjectName(QStringLiteral("spaceName-") + opened.spaceId);
        name->setFont(appFont(style.menuNameSize, current ? QFont::Bold : QFont::Medium));
        // The stretch of 1 gives the name the spare width and pushes the count and the check to
        // the right edge.
        line->addWidget(name, 1);
        if (value.newMemoCount > 0) {
            auto* count = new QLabel(QString::number(value.newMemoCount), row);
            count->setObjectName(QStringLiteral("spaceNewMemoCount-") + opened.spaceId);
            count->setFont(appFont(style.menuCountSize, QFont::Bold));
            count->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(style.accent)));
            line->addWidget(count);
            // The layout already puts menuIconGap between the count and the check, so just the
            // difference is added. With gaps of 12 and 8, for example, a spacer of -4 would bring
            // the total to 8.
            line->addSpacing(style.menuCountGap - style.menuIconGap);
        }
        if (current)
            line->addWidget(icon(row, icons::kCheck, style.accent));
        layout->addWidget(row);
    }
    // The divider belongs to the add row and appears with it, so a menu that cannot add ends at
    // the last space.
    if (m_canAdd) {
        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        // A plain QWidget paints no background of its own; the fill makes it draw the Window
        // colour set below, which is the line.
        divider->setAutoFillBackground(true);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, color(style.line));
        divider->setPalette(palette);
        layout->addWidget(divider);
        auto* row = new MenuRow(QStringLiteral("addSpaceFromSwitcher"), kAddToken, this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(style.menuIconGap);
        line->addWidget(icon(row, icons::kAddCircleOutline, style.accent));
        auto* label = new QLabel(QStringLiteral("새 공간 만들기 또는 참여"), row);
        label->setFont(appFont(style.menuNameSize, QFont::Medium));
        line->addWidget(label, 1);
        layout->addWidget(row);
    }
    // Rows made while the menu is open stay hidden unless shown, and the size would leave them out.
    if (isVisible()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
    }
    // The layout is brought up to date before adjustSize, so the menu takes the height of the new
    // rows and not of the old ones.
    layout->activate();
    adjustSize();
}

std::optional<SpaceSwitchResult> SpaceSwitcherMenu::decode(const QVariant& value)
{
    // "add:" gives no id and addSpace true; "space:abc" gives the id "abc" and addSpace false.
    // Other text, including the empty string of an invalid QVariant, gives std::nullopt, meaning
    // that nothing was chosen.
    const QString text = value.toString();
    if (text == kAddToken)
        return SpaceSwitchResult{std::nullopt, true};
    if (text.startsWith(kSpaceToken))
        return SpaceSwitchResult{text.mid(kSpaceToken.size()), false};
    return std::nullopt;
}

void SpaceSwitcherMenu::paintEvent(QPaintEvent*)
{
    const AppBarStyle& style = kAppBarStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(style.menuBorder), 1));
    painter.setBrush(color(style.menuGround));
    // A 1-pixel pen is centred on the outline, so half a pixel of inset keeps the whole stroke
    // inside. At a width of 200 the outline runs from 0.5 to 199.5 and the stroke covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.menuRadius, style.menuRadius);
}

}  // namespace orsel
