/*
 * Builds a list row once and refills it for each memo it is handed. setData stores the data and
 * its measure, refresh writes texts, keys, states and photo into the child widgets, and placeParts
 * lays them out from the measure; a later change of width runs placeParts alone. Metadata labels,
 * drag handle and thumbnail are made when first needed and afterwards hidden, not deleted. Paint
 * and mouse events of the plain child widgets come back through eventFilter, and what the user
 * asks for leaves through the callbacks in MemoRowData or the drag signals.
 */
#include "features/memos/presentation/row/memo_row.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/long_press_detector.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"
#include "features/memos/presentation/shared/memo_link_text.h"
#include "features/memos/presentation/row/memo_row_checkbox.h"
#include "features/memos/presentation/row/memo_row_style.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QResizeEvent>

#include <optional>

namespace orsel {

namespace {

QString keyed(const QString& prefix, const QString& id)
{
    return prefix + QLatin1Char('-') + id;
}

// A metadata piece; the reminder's starts with a bell in its own tone.
class PieceLabel final : public QLabel {
public:
    explicit PieceLabel(QWidget* parent) : QLabel(parent)
    {
        // Author names come from outside: never read as markup.
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setBell(std::optional<QColor> tone)
    {
        m_bell = tone;
        // The indent keeps the text clear of the bell, which paintEvent draws at the left edge;
        // without a bell the text starts at 0.
        setIndent(tone ? kMemoRowStyle.bellSide + kMemoRowStyle.bellGap : 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!m_bell)
            return;
        const int side = kMemoRowStyle.bellSide;
        QPainter painter(this);
        paintMaterialIcon(painter, QRectF(0, (height() - side) / 2.0, side, side), icons::kNotifications, *m_bell,
                          side);
    }

private:
    std::optional<QColor> m_bell;
};

// The veil and "+n" over the thumbnail.
class ThumbnailVeil final : public QLabel {
public:
    explicit ThumbnailVeil(QWidget* parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setFont(appFont(kMemoRowStyle.veilTextSize, QFont::Bold));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color(kMemoRowStyle.veilText));
        setPalette(palette);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        QColor veil = color(kMemoRowStyle.veil);
        veil.setAlpha(qRound(255 * kMemoRowStyle.veilOpacity));
        painter.fillRect(rect(), veil);
        // Ended before the label paints its text, since only one painter may be active on a widget
        // at a time. The text comes second so that it lies on the veil.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Only draws the icon. The row's eventFilter turns its mouse events into the drag signals.
class DragHandle final : public QWidget {
public:
    explicit DragHandle(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kMemoRowStyle.dragHandleWidth, kMemoRowStyle.dragHandleHeight);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMaterialIcon(painter, rect(), icons::kDragIndicator, color(kMemoRowStyle.muted),
                          kMemoRowStyle.dragIconSize);
    }
};

}  // namespace

QString MemoRow::rowKey(const MemoRowData& data)
{
    QString prefix = data.done ? QStringLiteral("done") : QStringLiteral("active");
    // Emphasis outranks done: a done memo with an added item gets "updated-" and its id, not
    // "done-".
    if (data.emphasis == MemoRowEmphasis::itemAdded)
        prefix = QStringLiteral("updated");
    else if (data.emphasis == MemoRowEmphasis::newMemo)
        prefix = QStringLiteral("new");
    return keyed(prefix, data.memo->id());
}

MemoRow::MemoRow(MemoScreenServicesPtr services, QWidget* parent) : QWidget(parent), m_services(std::move(services))
{
    build();
}

void MemoRow::build()
{
    const MemoRowStyle& style = kMemoRowStyle;
    m_surfaceWidget = new QWidget(this);
    m_surfaceWidget->installEventFilter(this);

    m_checkAlignment = new QWidget(m_surfaceWidget);
    m_checkbox = new MemoRowCheckbox(m_checkAlignment);
    const QSize check = m_checkbox->sizeHint();
    // Set once: placeParts moves and sizes only the parent, so the checkbox keeps this offset from
    // the parent's top left corner.
    m_checkbox->setGeometry(
        QRect(QPoint((style.checkboxBox - check.width()) / 2, (style.checkboxBox - check.height()) / 2), check));
    connect(m_checkbox, &MemoRowCheckbox::clicked, this, [this] { onCheckbox(); });

    m_content = new QWidget(m_surfaceWidget);
    // Installed before the detector is made: Qt runs the newest filter first, and eventFilter
    // relies on the detector seeing a release ahead of it.
    m_content->installEventFilter(this);
    m_longPress = new LongPressDetector(m_content);
    connect(m_longPress, &LongPressDetector::longPressed, this, [this] { onContentLongPress(); });

    m_headline = new MemoLinkText(m_services, memoHeadlineLook(false), m_content);
    m_metadata = new QWidget(m_content);
    // Lets clicks on the author, date and other pieces fall through to the content, which handles
    // the tap.
    m_metadata->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_surfaceAnimation = new QVariantAnimation(this);
    m_surfaceAnimation->setDuration(style.backgroundAnimationMs);
    // Each step is kept in m_surface, which the surface's paint reads and from which the next fade
    // starts.
    connect(m_surfaceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_surface = value.value<QColor>();
        m_surfaceWidget->update();
    });
}

// Neither the memo nor the measure may be null: refresh and refreshMetadata use both unchecked.
void MemoRow::setData(MemoRowData data, MemoRowMeasurePtr measure)
{
    // The same row of the same memo changes its tint gradually; a row handed to another memo, or
    // whose emphasis (and with it its key) changed, shows its tint at once.
    const bool sameRow = m_data.memo && rowKey(m_data) == rowKey(data);
    // The old data is gone after this, so sameRow has to be worked out first.
    m_data = std::move(data);
    m_measure = std::move(measure);
    refresh();
    const QColor target = surfaceColor();
    if (!sameRow) {
        m_surfaceAnimation->stop();
        m_surface = target;
        m_surfaceWidget->update();
    } else if (target != m_surface && !(m_surfaceAnimation->state() == QAbstractAnimation::Running &&
                                        m_surfaceAnimation->endValue().value<QColor>() == target)) {
        // Starts from the tint now on screen, so a fade turned round halfway does not jump. A fade
        // already heading for this target is left running; otherwise repeated calls with the same
        // data would keep starting it over.
        m_surfaceAnimation->stop();
        m_surfaceAnimation->setStartValue(m_surface);
        m_surfaceAnimation->setEndValue(target);
        m_surfaceAnimation->start();
    }
}

void MemoRow::clearKeys()
{
    m_surfaceAnimation->stop();
    setObjectName(QString());
    // Covers children at every depth, so a lookup by key cannot find a part of a waiting row.
    for (QObject* child : findChildren<QObject*>())
        child->setObjectName(QString());
    // Without a memo the next setData cannot take this for the same row, so even the same memo
    // shows its tint at once. This also lets go of the callbacks and whatever they hold.
    m_data = MemoRowData{};
    m_measure.reset();
}

QSize MemoRow::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kMemoRowStyle.unsizedWidth;
    return QSize(width, m_measure ? memoRowHeight(*m_measure, width) : 0);
}

QColor MemoRow::surfaceColor() const
{
    const MemoRowStyle& style = kMemoRowStyle;
    // Selection outranks emphasis: a selected new memo shows the selection tint.
    if (m_data.selected)
        return color(style.selectionTint);
    switch (m_data.emphasis) {
    case MemoRowEmphasis::itemAdded:
        return color(style.itemAddedTint);
    case MemoRowEmphasis::newMemo:
        return color(style.newMemoTint);
    case MemoRowEmphasis::none:
        break;
    }
    return QColor(Qt::transparent);
}

void MemoRow::refresh()
{
    const MemoRowStyle& style = kMemoRowStyle;
    const Memo& memo = *m_data.memo;
    const QString& id = memo.id();
    setObjectName(rowKey(m_data));
    m_surfaceWidget->setObjectName(keyed(QStringLiteral("memoRowSurface"), id));
    m_checkAlignment->setObjectName(keyed(QStringLiteral("memoCheckAlignment"), id));
    m_content->setObjectName(keyed(QStringLiteral("memoContent"), id));
    m_headline->setObjectName(keyed(QStringLiteral("memoHeadline"), id));
    m_metadata->setObjectName(keyed(QStringLiteral("memoMetadata"), id));

    // Hiding the parent hides the checkbox with it and leaves the leading box to the drag handle.
    m_checkAlignment->setVisible(!m_data.reorderable);
    // The drag handle comes with the first reorder mode; most rows never need one.
    if (m_data.reorderable && !m_dragHandle) {
        m_dragHandle = new DragHandle(m_surfaceWidget);
        m_dragHandle->installEventFilter(this);
    }
    if (m_dragHandle) {
        m_dragHandle->setObjectName(keyed(QStringLiteral("memoDragHandle"), id));
        m_dragHandle->setVisible(m_data.reorderable);
    }
    m_checkbox->setObjectName(memo.hasItems() ? keyed(QStringLiteral("memoProgress"), id) : QString());
    // In selection mode the check means selected, otherwise done. While selecting, the checkbox of
    // someone else's memo is disabled, as only own memos can be selected.
    m_checkbox->setChecked(m_data.selectionMode ? m_data.selected : m_data.done);
    m_checkbox->setEnabled(!m_data.selectionMode || m_data.isMine);

    // The look is set only when done changes. m_headlineDone starts as false to match the look
    // given in build.
    if (m_headlineDone != m_data.done) {
        m_headlineDone = m_data.done;
        m_headline->setLook(memoHeadlineLook(m_data.done));
    }
    m_headline->setText(memo.content());
    // A tap in selection or reorder mode selects or drags; links wait for normal mode.
    m_headline->setLinksActive(!m_data.selectionMode && !m_data.reorderable);

    refreshMetadata();
    refreshThumbnail();
    m_dotTone = color(m_data.emphasis == MemoRowEmphasis::itemAdded ? style.slate : style.accent);
    m_content->update();
    m_content->setCursor(m_data.reorderable ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Comes last because the steps above may have made the drag handle or a piece, which still
    // need a place.
    placeParts();
}

QLabel* MemoRow::pieceFor(const MemoRowPiece& piece)
{
    // A reference to the slot, so the new label is stored in m_pieces and found again for the next
    // piece of its kind.
    QLabel*& label = m_pieces.at(static_cast<std::size_t>(piece.kind));
    if (!label)
        label = new PieceLabel(m_metadata);
    return label;
}

void MemoRow::refreshMetadata()
{
    // In the order of the piece kinds: the kind's number picks the key here, the flag in shown and
    // the label in m_pieces, so a new kind needs a place in all three.
    static const QString kPieceKeys[] = {QStringLiteral("memoAuthorTime"), QStringLiteral("memoDueDate"),
                                         QStringLiteral("memoReminder"), QStringLiteral("memoChecklistCount")};
    std::array<bool, 4> shown{};
    for (const MemoRowPiece& piece : m_measure->pieces) {
        auto* label = static_cast<PieceLabel*>(pieceFor(piece));
        shown.at(static_cast<std::size_t>(piece.kind)) = true;
        label->setObjectName(keyed(kPieceKeys[static_cast<int>(piece.kind)], m_data.memo->id()));
        label->setFont(piece.font);
        label->setText(piece.text);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color(piece.tone));
        label->setPalette(palette);
        label->setBell(piece.withBell ? std::optional(color(piece.tone)) : std::nullopt);
    }
    // Labels left from an earlier memo. If that one had a due date and this one has none, the
    // label in slot 1 stays for later use but is hidden and loses its key. Labels in use are shown
    // by placeParts.
    for (std::size_t kind = 0; kind < m_pieces.size(); ++kind) {
        if (m_pieces.at(kind) && !shown.at(kind)) {
            m_pieces.at(kind)->hide();
            m_pieces.at(kind)->setObjectName(QString());
        }
    }
}

void MemoRow::refreshThumbnail()
{
    const MemoRowStyle& style = kMemoRowStyle;
    const QList<MemoAttachment>& photos = m_data.memo->attachments();
    if (m_thumbnail)
        m_thumbnail->setVisible(!photos.isEmpty());
    if (photos.isEmpty())
        return;
    // Only the first photo is drawn; the others just count towards the "+n".
    const MemoAttachment& first = photos.first();
    if (!m_thumbnail) {
        m_thumbnail = new QWidget(m_content);
        m_thumbnail->setFixedSize(style.thumbnailSide, style.thumbnailSide);
        MemoAttachmentImage::Look look;
        look.fit = MemoAttachmentImage::Fit::cover;
        look.decodeWidth = style.thumbnailDecode;
        look.decodeHeight = style.thumbnailDecode;
        look.placeholder = color(style.placeholder);
        look.placeholderIcon = color(style.placeholderIcon);
        m_thumbnailImage = new MemoAttachmentImage(m_services, first, m_data.memo->id(), look, m_thumbnail);
        m_thumbnailImage->setGeometry(0, 0, style.thumbnailSide, style.thumbnailSide);
        m_thumbnailImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Made after the image, so it is stacked above it.
        m_extraCount = new ThumbnailVeil(m_thumbnail);
        m_extraCount->setGeometry(m_thumbnailImage->geometry());
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, style.thumbnailSide, style.thumbnailSide), style.thumbnailRadius,
                            style.thumbnailRadius);
        // The mask clips the children too, which rounds the corners of image and veil together.
        m_thumbnail->setMask(QRegion(clip.toFillPolygon().toPolygon()));
        // Shown with its parts: a row on screen that gets its first photo (handed to another memo,
        // or a photo added) shows no child made after it unless told.
        m_thumbnailImage->show();
        m_thumbnail->show();
    } else {
        m_thumbnailImage->setAttachment(first, m_data.memo->id());
    }
    // Two keys with the same prefix: the frame carries the memo's id, the image the attachment's.
    m_thumbnail->setObjectName(keyed(QStringLiteral("memoPhoto"), m_data.memo->id()));
    m_thumbnailImage->setObjectName(keyed(QStringLiteral("memoPhoto"), first.id));
    // Four photos give "+3"; a single one gives 0, and the veil stays hidden.
    const auto extra = photos.size() - 1;
    m_extraCount->setVisible(extra > 0);
    m_extraCount->setText(QStringLiteral("+%1").arg(extra));
}

void MemoRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The places of the parts depend on the width. When only the height changes, stretching the
    // surface is enough.
    if (event->oldSize().width() != width())
        placeParts();
    else
        m_surfaceWidget->setGeometry(rect());
}

void MemoRow::placeParts()
{
    // The surface follows the row even without a measure, as before the first setData or after
    // clearKeys.
    m_surfaceWidget->setGeometry(rect());
    if (!m_measure)
        return;
    const MemoRowGeometry geometry = layoutMemoRow(*m_measure, width());
    // Only one of the two leading controls shows; the measure sized the leading box for it.
    m_checkAlignment->setGeometry(geometry.leading);
    if (m_dragHandle)
        m_dragHandle->setGeometry(geometry.leading);
    m_content->setGeometry(geometry.content);
    m_headline->setGeometry(geometry.headline);
    m_metadata->setGeometry(geometry.metadata);
    // The geometry lists its pieces in the measure's order, so one index serves both. A label made
    // while the row is on screen stays hidden until show() is called.
    for (int i = 0; i < m_measure->pieces.size(); ++i) {
        QLabel* label = pieceFor(m_measure->pieces.at(i));
        label->setGeometry(geometry.pieces.at(i));
        label->show();
    }
    if (m_thumbnail && !geometry.thumbnail.isNull())
        m_thumbnail->setGeometry(geometry.thumbnail);
    // Kept for the content's paint, which draws no dot when this rectangle is invalid.
    m_dot = geometry.dot;
    m_content->update();
}

void MemoRow::onCheckbox()
{
    // The checkbox shows state from the data only; a click asks, the list answers with new data.
    m_checkbox->setChecked(m_data.selectionMode ? m_data.selected : m_data.done);
    if (m_data.selectionMode) {
        // The callbacks may be unset, and calling an empty std::function throws, so each is tested
        // before the call.
        if (m_data.isMine && m_data.onToggleSelection)
            m_data.onToggleSelection();
        return;
    }
    // A checklist that is not done is opened instead of completed from the row. A memo without
    // items, or one already done, goes on to onCompleteMemo.
    if (m_data.memo->hasItems() && !m_data.done) {
        if (m_data.onOpenMemo)
            m_data.onOpenMemo();
        return;
    }
    if (m_data.onCompleteMemo)
        m_data.onCompleteMemo();
}

void MemoRow::onContentTap()
{
    // Tested before selection mode, so a row that can be reordered ignores taps even while
    // selecting.
    if (m_data.reorderable)
        return;
    if (m_data.selectionMode) {
        if (m_data.isMine && m_data.onToggleSelection)
            m_data.onToggleSelection();
        return;
    }
    if (m_data.onOpenMemo)
        m_data.onOpenMemo();
}

void MemoRow::onContentLongPress()
{
    if (m_data.reorderable)
        return;
    if (m_data.isMine && m_data.onStartSelection)
        m_data.onStartSelection();
}

bool MemoRow::eventFilter(QObject* watched, QEvent* event)
{
    // Painted from here because the surface is a plain QWidget. Returning true ends the event, so
    // the widget's own paint handler does not run.
    if (watched == m_surfaceWidget && event->type() == QEvent::Paint) {
        QPainter painter(m_surfaceWidget);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_surface);
        painter.drawRoundedRect(m_surfaceWidget->rect(), kMemoRowStyle.surfaceRadius, kMemoRowStyle.surfaceRadius);
        return true;
    }
    if (watched == m_content && event->type() == QEvent::Paint) {
        if (m_dot.isValid()) {
            QPainter painter(m_content);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_dotTone);
            painter.drawEllipse(QRectF(m_dot).center(), kMemoRowStyle.dotRadius, kMemoRowStyle.dotRadius);
        }
        return true;
    }
    if (watched == m_content && event->type() == QEvent::MouseButtonRelease) {
        // The content gets the release even when the pointer has left it, so the position is
        // checked: pressing, sliding off and letting go is no tap.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The long-press detector swallows the release that ends a long press before it gets here.
        if (mouse->button() == Qt::LeftButton && m_content->rect().contains(mouse->position().toPoint()))
            onContentTap();
        return true;
    }
    // Taken here so that the press does not travel on to the widgets behind the content.
    if (watched == m_content && event->type() == QEvent::MouseButtonPress)
        return true;
    // The handle keeps receiving moves while the button is held, even outside its bounds, so a
    // drag can run across the list. Global positions keep their meaning if the row itself moves
    // meanwhile. Outside reorder mode its events take the normal way.
    if (watched == m_dragHandle && m_data.reorderable) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Q_EMIT dragStarted(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        case QEvent::MouseMove:
            Q_EMIT dragMoved(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        case QEvent::MouseButtonRelease:
            Q_EMIT dragFinished(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orsel
