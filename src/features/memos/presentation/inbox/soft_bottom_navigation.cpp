/*
 * Paints a fixed-height bar of equally wide destinations and reports a tap as the destination's
 * index. A left release inside a button runs the button's callback, which forwards the index to
 * the callback given to the bar. A tap alone does not move the highlight: that changes only
 * through setSelectedIndex, which hands each button its state and schedules its repaint.
 */
#include "features/memos/presentation/inbox/soft_bottom_navigation.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/shared/app_bar_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace orsel {

namespace {

struct Destination {
    QString label;
    char32_t icon;
};

// Position in this list is the index used everywhere: in object names, in the callback and in
// setSelectedIndex. Reordering entries changes what each index means to the callers.
const QList<Destination>& destinations()
{
    static const QList<Destination> list{{QStringLiteral("메모"), 0xe241},
                                         {QStringLiteral("달력"), 0xebcc},
                                         {QStringLiteral("완료"), 0xe92d},
                                         {QStringLiteral("공간"), 0xe7ef}};
    return list;
}

class DestinationButton final : public QWidget {
public:
    DestinationButton(int index, std::function<void(int)> onSelected, QWidget* parent)
        : QWidget(parent), m_index(index), m_onSelected(std::move(onSelected))
    {
        setObjectName(QStringLiteral("bottomDestination-%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(destinations().at(index).label);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    // Accepting the press keeps it from passing on to the bar and makes this button receive the
    // matching release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release also arrives here when the pointer has left the button, so letting go
        // outside cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelected)
            m_onSelected(m_index);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppBarStyle& style = kAppBarStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tone = color(m_selected ? style.accent : style.muted);
        const int iconSize = style.navigationIconSize;
        const QRect iconRect((width() - iconSize) / 2, style.navigationIconTop, iconSize, iconSize);
        paintMaterialIcon(painter, iconRect, destinations().at(m_index).icon, tone, iconSize);
        painter.setPen(tone);
        painter.setFont(appFont(style.navigationLabelSize, m_selected ? QFont::DemiBold : QFont::Normal));
        // QRect::bottom() is the last row inside the icon: an icon at top 8 and 24 high ends at
        // 31, so a gap of 4 starts the label at 35.
        painter.drawText(QRect(0, iconRect.bottom() + style.navigationLabelGap, width(), style.navigationLabelHeight),
                         Qt::AlignHCenter | Qt::AlignTop, destinations().at(m_index).label);
    }

private:
    int m_index;
    std::function<void(int)> m_onSelected;
    bool m_selected = false;
};

}  // namespace

SoftBottomNavigation::SoftBottomNavigation(std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("softBottomNavigation"));
    setFixedHeight(kAppBarStyle.navigationHeight);
    auto* row = new QHBoxLayout(this);
    // The top pixel stays free of buttons for the line drawn in paintEvent.
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < destinations().size(); ++i) {
        auto* button = new DestinationButton(
            i,
            [this](int index) {
                if (m_onSelected)
                    m_onSelected(index);
            },
            this);
        row->addWidget(button, 1);
        m_destinations.append(button);
    }
    // Highlights the first destination without calling m_onSelected.
    setSelectedIndex(0);
}

// An index outside the list leaves no button highlighted. The cast holds because the constructor
// puts only DestinationButton objects into m_destinations.
void SoftBottomNavigation::setSelectedIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < m_destinations.size(); ++i)
        static_cast<DestinationButton*>(m_destinations.at(i))->setSelected(i == index);
}

void SoftBottomNavigation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color(kAppBarStyle.ground));
    painter.fillRect(QRect(0, 0, width(), 1), color(kAppBarStyle.line));
}

}  // namespace orsel
