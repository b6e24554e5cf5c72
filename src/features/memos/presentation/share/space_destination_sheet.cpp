/*
 * Lists the spaces in a bottom sheet and turns a tap into the chosen space.
 * showSpaceDestinationSheet gives the sheet to the overlay host and waits; a tapped row goes
 * through choose, which finishes the overlay with the row's index, while the close button finishes
 * it with an invalid value. The index is then looked up in the waiting function's own copy of the
 * list, so the sheet must keep the order it was given.
 */
#include "features/memos/presentation/share/space_destination_sheet.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/share/share_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

namespace {

// One space of the sheet; the chosen one has the accent icon, a bold name and a check.
class SpaceDestinationRow final : public QAbstractButton {
public:
    SpaceDestinationRow(const MemoSpaceDestination& destination, bool selected, QWidget* parent)
        : QAbstractButton(parent)
    {
        const ShareStyle& style = kShareStyle;
        // The id makes the name differ from row to row: the id "a1" gives "sharedMemoSpace-a1".
        setObjectName(QStringLiteral("sharedMemoSpace-") + destination.spaceId);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the mouse enters or leaves; the highlight in paintEvent
        // depends on it.
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(style.rowMinHeight);
        // The height may grow but not shrink below its hint, so a name that wraps onto more lines
        // makes its row taller than the minimum of 58.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        setAccessibleName(destination.name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(style.sheetSide, style.rowVerticalPadding, style.sheetSide, style.rowVerticalPadding);
        row->setSpacing(0);
        const QRgb tone = selected ? style.accent : style.muted;
        row->addWidget(iconLabel(destination.isPersonal ? icons::kLock : icons::kGroup, tone, style.rowIconSize));
        row->addSpacing(style.rowIconGap);
        auto* name = new QLabel(destination.name, this);
        name->setObjectName(QStringLiteral("sharedMemoSpaceName"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setFont(appFont(style.rowNameSize, selected ? QFont::Bold : QFont::Medium));
        setTextColor(name, style.text);
        row->addWidget(name, 1);
        if (selected) {
            QLabel* check = iconLabel(icons::kCheck, style.accent, style.rowIconSize);
            check->setObjectName(QStringLiteral("sharedMemoSpaceCheck"));
            row->addSpacing(style.rowCheckGap);
            row->addWidget(check);
        }
        // Comes last so that it covers the check too; the whole row then takes the press and hover
        // as one button.
        for (QLabel* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    [[nodiscard]] QSize sizeHint() const override { return QWidget::sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return QWidget::minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A row at rest paints nothing and lets the sheet's ground show; only a pressed, hovered
        // or focused row is filled.
        if (!isDown() && !underMouse() && !hasFocus())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), color(kShareStyle.ground));
    }

private:
    // The label's parent is the row, which is how the constructor's findChildren reaches it. The
    // fixed size keeps a long name from squeezing the icon.
    QLabel* iconLabel(char32_t icon, QRgb tone, int size)
    {
        auto* label = new QLabel(this);
        label->setFixedSize(size, size);
        label->setPixmap(materialIcon(icon, color(tone), size).pixmap(size, size));
        return label;
    }
};

QWidget* indentedDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    auto* layout = new QHBoxLayout(line);
    // The line starts under the names: side margin 20, icon 24 and gap 20 make the indent of 64.
    // Changing one of those means changing the indent.
    layout->setContentsMargins(kShareStyle.rowDividerIndent, 0, 0, 0);
    auto* stroke = new QWidget(line);
    stroke->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(kShareStyle.border)));
    layout->addWidget(stroke);
    return line;
}

}  // namespace

SpaceDestinationSheet::SpaceDestinationSheet(QList<MemoSpaceDestination> destinations, QString selectedSpaceId,
                                             QWidget* parent)
    : QWidget(parent), m_destinations(std::move(destinations)), m_selectedSpaceId(std::move(selectedSpaceId))
{
    const ShareStyle& style = kShareStyle;
    setObjectName(QStringLiteral("spaceDestinationSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, style.sheetTop, 0, style.sheetBottom);
    layout->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("저장할 공간"), this);
    title->setFont(appFont(style.sheetTitleSize, QFont::Bold));
    setTextColor(title, style.text);
    title->setContentsMargins(style.sheetSide, 0, style.sheetSide, style.sheetTitleGap);
    // Kept because sizeHint adds up the title's height.
    m_title = title;
    layout->addWidget(title);

    // Many spaces scroll; the title and "닫기" stay in view.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows take the width of the viewport, so long names wrap; without this they could run
    // past the edge, where no horizontal bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The child selectors stop at the container of the rows, so the rows keep their own highlight
    // painting.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                              .arg(cssColor(style.sheetGround)));
    m_rows = buildRows();
    scroll->setWidget(m_rows);
    layout->addWidget(scroll, 1);

    layout->addSpacing(style.closeGap);
    auto* closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(style.sheetSide, 0, style.sheetSide, 0);
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    close->setObjectName(QStringLiteral("closeSharedMemoSpaces"));
    close->setFixedHeight(style.closeHeight);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                        "border-radius: %3px; font-weight: 600; }")
                             .arg(cssColor(style.text), cssColor(style.border))
                             .arg(style.closeRadius));
    // An invalid value stands for no choice. It cannot be confused with the first space, whose
    // index 0 is a valid value.
    connect(close, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
}

QWidget* SpaceDestinationSheet::buildRows()
{
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each handler captures its own i by value, and that position is what the sheet reports.
    // Dividers go only between rows, so three spaces get two.
    for (int i = 0; i < m_destinations.size(); ++i) {
        const MemoSpaceDestination& destination = m_destinations.at(i);
        if (i > 0)
            layout->addWidget(indentedDivider(rows));
        // An id that matches no space leaves every row unmarked, and spaces sharing the selected
        // id would all be marked.
        auto* row = new SpaceDestinationRow(destination, destination.spaceId == m_selectedSpaceId, rows);
        connect(row, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(row);
    }
    // Takes up spare height when the sheet is taller than its rows, keeping them together at the
    // top.
    layout->addStretch(1);
    return rows;
}

void SpaceDestinationSheet::choose(int index)
{
    // Listeners get the index first; the wait in showSpaceDestinationSheet then ends with the same
    // number.
    Q_EMIT chosen(index);
    OverlayHost::finish(this, index);
}

// Adds up the parts because a scroll area limits its own hint and would make a long list too
// short. Three one-line rows give 3 × 58 + 2 = 176; margins, gap and button add 4 + 8 + 54 + 12 =
// 78, and the title comes on top.
QSize SpaceDestinationSheet::sizeHint() const
{
    const QMargins margins = layout()->contentsMargins();
    const int height = margins.top() + m_title->sizeHint().height() + m_rows->sizeHint().height() +
                       kShareStyle.closeGap + kShareStyle.closeHeight + margins.bottom();
    return {QWidget::sizeHint().width(), height};
}

QCoro::Task<std::optional<MemoSpaceDestination>>
showSpaceDestinationSheet(QWidget* context, QList<MemoSpaceDestination> destinations, QString selectedSpaceId)
{
    OverlayHost* host = OverlayHost::of(context);
    // Without a host the caller gets the same answer as when the user closes the sheet.
    if (!host)
        co_return std::nullopt;
    // The list is copied, not moved, because it is needed again after the wait to look up the
    // index.
    auto* sheet = new SpaceDestinationSheet(destinations, std::move(selectedSpaceId));
    // Sized to its rows.
    const OverlayHost::SheetHeight height;
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // Covers both an overlay that ended without a result and the close button's invalid value.
    if (!result || !result->isValid())
        co_return std::nullopt;
    const int index = result->toInt();
    // An index outside the list counts as no choice, since at() requires one in range.
    if (index < 0 || index >= destinations.size())
        co_return std::nullopt;
    co_return destinations.at(index);
}

}  // namespace orsel
