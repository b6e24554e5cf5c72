#include "core/presentation/overlay_layer.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/bottom_sheet_surface.h"
#include "core/presentation/dialog_surface.h"
#include "core/presentation/overlay_style.h"

#include <QMouseEvent>
#include <QPainter>

namespace orsel {

OverlayLayer::OverlayLayer(OverlayHost* host, QWidget* content, OverlayHost::Kind kind, bool dismissible,
                           qreal dialogRadius)
    : QWidget(host), m_host(host), m_content(content), m_kind(kind), m_dismissible(dismissible)
{
    setObjectName(QStringLiteral("overlayLayer"));
    applyThemeStyleSheet(this);
    switch (kind) {
    case OverlayHost::Kind::bottomSheet:
        m_frame = new BottomSheetSurface(content, this);
        // Presses on the grip reach the surface, those on the content's bare ground the content.
        m_frame->installEventFilter(this);
        content->installEventFilter(this);
        break;
    case OverlayHost::Kind::dialog:
        m_frame = new DialogSurface(content, dialogRadius, this);
        // The card follows the content when it grows or shrinks.
        content->installEventFilter(this);
        break;
    case OverlayHost::Kind::menu:
        m_frame = content;
        content->setParent(this);
        break;
    }
    content->show();
    m_frame->show();
}

void OverlayLayer::placeContent()
{
    const QSize area = size();
    switch (m_kind) {
    case OverlayHost::Kind::dialog:
        placeDialog();
        break;
    case OverlayHost::Kind::bottomSheet: {
        int height = m_sheetHeight.fixed ? *m_sheetHeight.fixed : qRound(area.height() * m_sheetHeight.fraction);
        if (height <= 0)
            height = m_frame->sizeHint().height();
        // Never lower than what the sheet cannot scroll (its grip, its pinned buttons): a share of a
        // low window may leave less than that.
        height = qMin(qMax(height, m_frame->minimumSizeHint().height()), area.height());
        m_frame->setGeometry(0, area.height() - height + m_dragOffset, area.width(), height);
        break;
    }
    case OverlayHost::Kind::menu: {
        const int margin = kOverlayStyle.menuScreenMargin;
        const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSize());
        const int width = qMax(hint.width(), m_anchor.width());
        int x = qBound(margin, m_anchor.left(), qMax(margin, area.width() - width - margin));
        int y = m_anchor.bottom() + 1;
        if (y + hint.height() > area.height() - margin)
            y = qMax(margin, area.height() - margin - hint.height());
        m_content->setGeometry(x, y, width, qMin(hint.height(), area.height() - 2 * margin));
        break;
    }
    }
}

void OverlayLayer::placeDialog()
{
    // As wide as the content asks within the side margins; as high as it needs at that width,
    // or as the window leaves room for, with the rest scrolling inside the card.
    const OverlayStyle& style = kOverlayStyle;
    const QSize area = size();
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSize());
    const int width = qBound(0, hint.width(), area.width() - 2 * style.dialogSideMargin);
    const int needed = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : hint.height();
    const int height = qBound(0, needed, area.height() - 2 * style.dialogEndMargin);
    m_frame->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

void OverlayLayer::paintEvent(QPaintEvent*)
{
    if (m_kind == OverlayHost::Kind::menu)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color(kOverlayStyle.scrim));
}

void OverlayLayer::mousePressEvent(QMouseEvent* event)
{
    // Only presses on the scrim reach the layer itself; the content takes its own.
    event->accept();
    if (m_dismissible && !m_frame->geometry().contains(event->position().toPoint()))
        m_host->closeLayer(this, std::nullopt);
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_kind == OverlayHost::Kind::dialog) {
        if (watched == m_content && event->type() == QEvent::LayoutRequest)
            placeDialog();
        return QWidget::eventFilter(watched, event);
    }
    if ((watched == m_content || watched == m_frame) && m_dismissible && handleSheetDrag(event))
        return true;
    // A sheet as high as its content follows the content when it grows or shrinks.
    if (watched == m_frame && event->type() == QEvent::LayoutRequest && m_kind == OverlayHost::Kind::bottomSheet &&
        !m_sheetHeight.fixed && m_sheetHeight.fraction <= 0)
        placeContent();
    return QWidget::eventFilter(watched, event);
}

bool OverlayLayer::handleSheetDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragStartY = qRound(mouse->globalPosition().y());
        m_dragOffset = 0;
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragStartY)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragOffset = qMax(0, qRound(mouse->globalPosition().y()) - *m_dragStartY);
        placeContent();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragStartY)
            return false;
        m_dragStartY.reset();
        const bool dismiss = m_dragOffset > m_frame->height() * kOverlayStyle.sheetDismissShare;
        m_dragOffset = 0;
        if (dismiss) {
            m_host->closeLayer(this, std::nullopt);
        } else {
            placeContent();
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace orsel
