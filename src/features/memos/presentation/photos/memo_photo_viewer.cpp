/*
 * Shows a memo's photos one per page under a bar with a back button and a position title. Buttons,
 * keys and the wheel all turn pages through showPage, which keeps the index in range, resets the
 * zoom of the page it leaves and calls refresh to bring the title and pager buttons in line. The
 * pager buttons float over the pages outside the layout, so they are placed by hand after each
 * page change and resize. Leaving goes through the navigator that holds the viewer as a route.
 */
#include "features/memos/presentation/photos/memo_photo_viewer.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "features/memos/presentation/photos/memo_photo_gallery_layout.h"
#include "features/memos/presentation/photos/memo_zoomable_photo.h"
#include "features/memos/presentation/photos/photo_style.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orsel {

namespace {

QToolButton* roundButton(char32_t icon, int side, int iconSide, QRgb ground, const QString& toolTip, const QString& key,
                         QWidget* parent)
{
    const MemoPhotoStyle& style = kMemoPhotoStyle;
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIcon(materialIcon(icon, color(style.viewerText), iconSide));
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus on the buttons, the keyboard stays with the viewer after a click, and the
    // arrow keys go on turning pages.
    button->setFocusPolicy(Qt::NoFocus);
    // Half the side as radius makes the square button a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }"
                                         "QToolButton:hover { background: %3; }")
                              .arg(side / 2)
                              .arg(cssColorWithAlpha(ground))
                              .arg(cssColorWithAlpha(style.barButtonHover)));
    return button;
}

}  // namespace

MemoPhotoViewer::MemoPhotoViewer(MemoScreenServicesPtr services, QList<MemoAttachment> attachments, QString memoId,
                                 int initialIndex, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_attachments(std::move(attachments)),
      m_memoId(std::move(memoId))
{
    const MemoPhotoStyle& style = kMemoPhotoStyle;
    setObjectName(QStringLiteral("memoPhotoViewer"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(style.barHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(style.barPadding, 0, style.barPadding, 0);
    row->setSpacing(style.barSpacing);
    QToolButton* back = roundButton(icons::kArrowBack, style.barButton, style.barIcon, style.barButtonGround,
                                    QStringLiteral("뒤로"), QStringLiteral("closeMemoPhotoViewer"), bar);
    connect(back, &QToolButton::clicked, this, &MemoPhotoViewer::close);
    row->addWidget(back);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("memoPhotoViewerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(appFont(style.titleSize, QFont::DemiBold));
    setTextColor(m_title, style.viewerText);
    row->addWidget(m_title, 1);
    layout->addWidget(bar);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("memoPhotoViewerPages"));
    // Worked out once for all pages; a later move to another screen does not change it.
    const QSize decode = decodeSize();
    for (int i = 0; i < count(); ++i) {
        // Pages that were never shown decode nothing: the photo loads when its page first shows.
        auto* page = new MemoZoomablePhoto(m_services, m_attachments.at(i), m_memoId, decode,
                                           QStringLiteral("memoPhotoViewerImage-%1").arg(i), m_pages);
        // A plain wheel over a photo turns the page; Ctrl with it reaches the photo and zooms.
        page->viewport()->installEventFilter(this);
        m_pages->addWidget(page);
    }
    layout->addWidget(m_pages, 1);

    // Children of the viewer, not of the stack, so that they stay in place while the pages change.
    m_previous = roundButton(icons::kChevronLeft, style.pagerButton, style.pagerIcon, style.pagerButtonGround,
                             QStringLiteral("이전 사진"), QStringLiteral("previousMemoPhoto"), this);
    m_next = roundButton(icons::kChevronRight, style.pagerButton, style.pagerIcon, style.pagerButtonGround,
                         QStringLiteral("다음 사진"), QStringLiteral("nextMemoPhoto"), this);
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_index - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_index + 1); });

    // An index outside the list moves to the nearest photo: 7 of 3 photos opens the last, index 2.
    // With no photos the inner qMax keeps the upper bound at 0.
    m_index = qBound(0, initialIndex, qMax(0, count() - 1));
    if (count() > 0)
        m_pages->setCurrentIndex(m_index);
    // Called directly because showPage would return early: m_index already holds the opening page.
    refresh();
}

QSize MemoPhotoViewer::decodeSize() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen to measure, the huge width makes both sides come out at the upper limit of
    // 3072.
    if (!screen)
        return QSize(memoPhotoCacheWidth(1e9, 1), memoPhotoCacheWidth(1e9, 1));
    const QSize size = screen->size();
    const qreal ratio = screen->devicePixelRatio();
    // Both sides are in physical pixels and limited separately: a 1920 by 1080 screen at ratio 2
    // gives 3072 by 2160.
    return QSize(memoPhotoCacheWidth(size.width(), ratio), memoPhotoCacheWidth(size.height(), ratio));
}

// Null when there is no page at the index, as in an empty viewer, so callers check the result.
MemoZoomablePhoto* MemoPhotoViewer::page(int index) const
{
    return qobject_cast<MemoZoomablePhoto*>(m_pages->widget(index));
}

void MemoPhotoViewer::showPage(int index)
{
    if (count() == 0)
        return;
    // Stepping past either end lands on the page already shown and returns below, so callers can
    // pass m_index - 1 or + 1 unchecked.
    const int next = qBound(0, index, count() - 1);
    if (next == m_index)
        return;
    // A photo that is turned back to starts at zoom 1 again.
    if (MemoZoomablePhoto* left = page(m_index))
        left->setZoom(1);
    m_index = next;
    m_pages->setCurrentIndex(m_index);
    refresh();
}

void MemoPhotoViewer::refresh()
{
    // The title counts from one, so index 1 of 5 reads "2 / 5"; an empty viewer reads "0 / 0" and
    // hides both pager buttons.
    m_title->setText(QStringLiteral("%1 / %2").arg(count() == 0 ? 0 : m_index + 1).arg(count()));
    m_previous->setVisible(m_index > 0);
    m_next->setVisible(m_index < count() - 1);
    placePagerButtons();
}

void MemoPhotoViewer::placePagerButtons()
{
    const MemoPhotoStyle& style = kMemoPhotoStyle;
    // The stack and the buttons share the viewer as parent, so this geometry can be used for the
    // buttons as it is.
    const QRect area = m_pages->geometry();
    const int y = area.center().y() - style.pagerButton / 2;
    m_previous->move(area.left() + style.pagerInset, y);
    m_next->move(area.right() - style.pagerInset - style.pagerButton, y);
    // Raised so that the pages do not cover them.
    m_previous->raise();
    m_next->raise();
}

// Hides QWidget::close and leaves by popping the route instead. The check keeps a repeated click,
// or one while another route is on top, from popping the wrong page.
void MemoPhotoViewer::close()
{
    Navigator* navigator = Navigator::of(this);
    if (navigator && navigator->currentRoute() == this)
        navigator->pop();
}

void MemoPhotoViewer::keyPressEvent(QKeyEvent* event)
{
    MemoZoomablePhoto* shown = page(m_index);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        showPage(m_index - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        showPage(m_index + 1);
        break;
    case Qt::Key_Home:
        showPage(0);
        break;
    case Qt::Key_End:
        showPage(count() - 1);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so zooming in works without Shift.
    case Qt::Key_Equal:
        if (shown)
            shown->setZoom(shown->zoom() * kMemoPhotoStyle.wheelZoomStep);
        break;
    case Qt::Key_Minus:
        if (shown)
            shown->setZoom(shown->zoom() / kMemoPhotoStyle.wheelZoomStep);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returns before the accept below, so keys not handled here can go on to the parent.
        return;
    }
    event->accept();
}

bool MemoPhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && !(static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Stops the event here; otherwise the photo would handle the same wheel turn as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MemoPhotoViewer::wheelEvent(QWheelEvent* event)
{
    // Notches add up, so a touchpad's small steps turn one page per notch's worth of scrolling.
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement counts, the vertical one on a tie, so sideways scrolling
    // turns pages too. What is left over stays in m_wheelRest for the next event.
    m_wheelRest += qAbs(delta.y()) >= qAbs(delta.x()) ? delta.y() : delta.x();
    const int notch = kMemoPhotoStyle.wheelNotch;
    // Negative steps go forward. With a notch of 120, a total of -150 turns one page and keeps
    // -30. At the last page the notches are still used up, so scrolling back responds without
    // delay.
    while (m_wheelRest <= -notch) {
        m_wheelRest += notch;
        showPage(m_index + 1);
    }
    while (m_wheelRest >= notch) {
        m_wheelRest -= notch;
        showPage(m_index - 1);
    }
    event->accept();
}

void MemoPhotoViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt lets the layout handle a resize before this method runs, so the stack already has its new
    // geometry.
    placePagerButtons();
}

void MemoPhotoViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color(kMemoPhotoStyle.viewerGround));
}

}  // namespace orsel
