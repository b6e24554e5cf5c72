/*
 * Shows one memo as a row with a leading checkbox or drag handle, headline, metadata pieces, photo
 * thumbnail and emphasis dot. setData stores the data and its measure, refresh writes them into
 * the widgets, and placeParts lays those out from the measure for the current width. A row can
 * thus be reused for another memo, and clearKeys wipes its names and data. eventFilter paints the
 * surface and turns mouse events into the callbacks of MemoRowData or into drag signals. Until
 * setData has run there is no memo, and the row asks for no height.
 */
#include "features/memos/presentation/memo_row.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/long_press_detector.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/memo_attachment_image.h"
#include "features/memos/presentation/memo_link_text.h"
#include "features/memos/presentation/memo_row_checkbox.h"
#include "features/memos/presentation/memo_row_style.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QResizeEvent>

namespace orsel {

namespace {

constexpr char32_t kDragIndicator = 0xe945;
constexpr char32_t kBell = 0xe7f4;

QString keyed(const QString& prefix, const QString& id)
{
    return prefix + QLatin1Char('-') + id;
}

// A small painted widget: the emphasis dot.
class EmphasisDot final : public QWidget {
public:
    explicit EmphasisDot(QWidget* parent) : QWidget(parent)
    {
        const int side = qCeil(kMemoRowStyle.dotRadius * 2);
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTone(QRgb tone)
    {
        m_tone = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(m_tone));
        painter.drawEllipse(rect());
    }

private:
    QRgb m_tone = kMemoRowStyle.accent;
};

// The veil and "+n" over the thumbnail.
class ThumbnailVeil final : public QLabel {
public:
    explicit ThumbnailVeil(QWidget* parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setFont(appFont(15, QFont::Bold));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        setPalette(palette);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * kMemoRowStyle.veilOpacity)));
        // Ended before the label paints, as two painters must not be active on one widget at a
        // time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Paints the icon and no more; MemoRow::eventFilter takes its mouse events.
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
        paintMaterialIcon(painter, rect(), kDragIndicator, color(kMemoRowStyle.muted), 22);
    }
};

}  // namespace

// Emphasis outranks done: a done memo 7 that was also updated gives updated-7, not done-7. setData
// compares these keys to tell whether the row still shows the same thing, and refresh uses the key
// as object name.
QString MemoRow::rowKey(const MemoRowData& data)
{
    QString prefix = data.done ? QStringLiteral("done") : QStringLiteral("active");
    if (data.emphasis == MemoRowEmphasis::itemAdded)
        prefix = QStringLiteral("updated");
    else if (data.emphasis == MemoRowEmphasis::newMemo)
        prefix = QStringLiteral("new");
    return keyed(prefix, data.memo->id());
}

MemoRow::MemoRow(QWidget* parent) : QWidget(parent)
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
    m_checkbox->setGeometry(
        QRect(QPoint((style.checkboxBox - check.width()) / 2, (style.checkboxBox - check.height()) / 2), check));
    connect(m_checkbox, &MemoRowCheckbox::clicked, this, [this] { onCheckbox(); });

    m_dragHandle = new DragHandle(m_surfaceWidget);
    m_dragHandle->installEventFilter(this);

    m_content = new QWidget(m_surfaceWidget);
    // Qt asks the filter installed last first. The detector is created after this line, so it gets
    // a release before the row takes it for a tap.
    m_content->installEventFilter(this);
    m_longPress = new LongPressDetector(m_content);
    connect(m_longPress, &LongPressDetector::longPressed, this, [this] { onContentLongPress(); });

    m_headline = new MemoLinkText(memoHeadlineLook(false), m_content);
    m_metadata = new QWidget(m_content);
    // The metadata lets the mouse through, so a tap on it counts as a tap on the content.
    m_metadata->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbnail = new QWidget(m_content);
    m_thumbnail->setFixedSize(style.thumbnailSide, style.thumbnailSide);
    m_dot = new EmphasisDot(m_content);

    m_surfaceAnimation = new QVariantAnimation(this);
    m_surfaceAnimation->setDuration(style.backgroundAnimationMs);
    connect(m_surfaceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_surface = value.value<QColor>();
        m_surfaceWidget->update();
    });
}

void MemoRow::setData(MemoRowData data, MemoRowMeasurePtr measure)
{
    // The same row of the same memo changes its tint gradually; a row handed to another memo, or
    // whose emphasis (and with it its key) changed, shows its tint at once.
    const bool sameRow = m_data.memo && rowKey(m_data) == rowKey(data);
    // The old key is gone after this move, so sameRow has to be worked out before it.
    m_data = std::move(data);
    m_measure = std::move(measure);
    // Reads both members without a null check, so data.memo and measure must be set.
    refresh();
    const QColor target = surfaceColor();
    if (!sameRow) {
        // A running animation would overwrite the new tint at its next step.
        m_surfaceAnimation->stop();
        m_surface = target;
        m_surfaceWidget->update();
    } else if (target != m_surface && !(m_surfaceAnimation->state() == QAbstractAnimation::Running &&
                                        m_surfaceAnimation->endValue().value<QColor>() == target)) {
        // Starts from the tint on screen, which may be halfway through an earlier change, so the
        // colour does not jump. An animation already heading for the same target is left running.
        m_surfaceAnimation->stop();
        m_surfaceAnimation->setStartValue(m_surface);
        m_surfaceAnimation->setEndValue(target);
        m_surfaceAnimation->start();
    }
}

// Makes the row anonymous, so that a lookup by object name no longer finds it or its parts. With
// no memo left, the next setData sees a different row and sets its tint without animating.
void MemoRow::clearKeys()
{
    m_surfaceAnimation->stop();
    setObjectName(QString());
    for (QObject* child : findChildren<QObject*>())
        child->setObjectName(QString());
    m_data = MemoRowData{};
    m_measure.reset();
}

QSize MemoRow::sizeHint() const
{
    // 420 stands in while the width is 0. Without a measure the height is 0.
    const int width = this->width() > 0 ? this->width() : 420;
    return QSize(width, m_measure ? memoRowHeight(*m_measure, width) : 0);
}

QColor MemoRow::surfaceColor() const
{
    const MemoRowStyle& style = kMemoRowStyle;
    // Selection hides the emphasis tint: a selected new memo shows selectionTint.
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
    m_dragHandle->setObjectName(keyed(QStringLiteral("memoDragHandle"), id));
    m_content->setObjectName(keyed(QStringLiteral("memoContent"), id));
    m_headline->setObjectName(keyed(QStringLiteral("memoHeadline"), id));
    m_metadata->setObjectName(keyed(QStringLiteral("memoMetadata"), id));
    m_thumbnail->setObjectName(keyed(QStringLiteral("memoPhoto"), id));

    m_checkAlignment->setVisible(!m_data.reorderable);
    m_dragHandle->setVisible(m_data.reorderable);
    // The widget is reused, so the name is cleared for a memo without items; a former memo's name
    // would otherwise stay.
    m_checkbox->setObjectName(memo.hasItems() ? keyed(QStringLiteral("memoProgress"), id) : QString());
    m_checkbox->setChecked(m_data.selectionMode ? m_data.selected : m_data.done);
    // In selection mode the user can pick own memos only; outside it the checkbox is enabled for
    // any row.
    m_checkbox->setEnabled(!m_data.selectionMode || m_data.isMine);

    if (m_headlineDone != m_data.done) {
        m_headlineDone = m_data.done;
        m_headline->setLook(memoHeadlineLook(m_data.done));
    }
    m_headline->setText(memo.content());
    // A tap in selection or reorder mode selects or drags; links wait for normal mode.
    m_headline->setLinksActive(!m_data.selectionMode && !m_data.reorderable);

    refreshMetadata();
    refreshThumbnail();
    m_dot->setVisible(m_data.emphasis != MemoRowEmphasis::none);
    static_cast<EmphasisDot*>(m_dot)->setTone(m_data.emphasis == MemoRowEmphasis::itemAdded ? style.slate
                                                                                            : style.accent);
    m_content->setCursor(m_data.reorderable ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Comes last, since placeParts measures the piece labels with the fonts refreshMetadata has
    // just set.
    placeParts();
}

// Gives the slot of a piece's kind and builds its widgets on first use. withBell counts at that
// moment alone: later pieces of the same kind get the widgets as first built.
MemoRow::Piece& MemoRow::pieceFor(const MemoRowPiece& piece)
{
    Piece& slot = m_pieces.at(static_cast<std::size_t>(piece.kind));
    if (slot.box)
        return slot;
    if (piece.withBell) {
        slot.box = new QWidget(m_metadata);
        slot.bell = new QLabel(slot.box);
        slot.text = new QLabel(slot.box);
    } else {
        slot.text = new QLabel(m_metadata);
        // Without a bell the label is its own box, so placing the box places the text.
        slot.box = slot.text;
    }
    // Author names come from outside: never read as markup.
    slot.text->setTextFormat(Qt::PlainText);
    for (QWidget* each : {slot.box, static_cast<QWidget*>(slot.text), static_cast<QWidget*>(slot.bell)}) {
        if (each)
            each->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return slot;
}

void MemoRow::refreshMetadata()
{
    // Indexed by the number of the piece kind, so the order here must follow the enum.
    static const QString kPieceKeys[] = {QStringLiteral("memoAuthorTime"), QStringLiteral("memoDueDate"),
                                         QStringLiteral("memoReminder"), QStringLiteral("memoChecklistCount")};
    std::array<bool, 4> shown{};
    for (const MemoRowPiece& piece : m_measure->pieces) {
        Piece& slot = pieceFor(piece);
        shown.at(static_cast<std::size_t>(piece.kind)) = true;
        slot.box->setObjectName(keyed(kPieceKeys[static_cast<int>(piece.kind)], m_data.memo->id()));
        slot.text->setFont(piece.font);
        slot.text->setText(piece.text);
        QPalette palette = slot.text->palette();
        palette.setColor(QPalette::WindowText, color(piece.tone));
        slot.text->setPalette(palette);
        if (slot.bell) {
            const int side = kMemoRowStyle.bellSide;
            slot.bell->setPixmap(materialIcon(kBell, color(piece.tone), side).pixmap(side, side));
        }
    }
    // Slots from an earlier memo stay built and are hidden and unnamed. If the measure has kinds 0
    // and 2, shown is true, false, true, false, and slots 1 and 3 are hidden if they exist.
    for (std::size_t kind = 0; kind < m_pieces.size(); ++kind) {
        if (m_pieces.at(kind).box && !shown.at(kind)) {
            m_pieces.at(kind).box->hide();
            m_pieces.at(kind).box->setObjectName(QString());
        }
    }
}

void MemoRow::refreshThumbnail()
{
    const MemoRowStyle& style = kMemoRowStyle;
    const QList<MemoAttachment>& photos = m_data.memo->attachments();
    m_thumbnail->setVisible(!photos.isEmpty());
    if (photos.isEmpty())
        return;
    const MemoAttachment& first = photos.first();
    // Built for the first memo with a photo and afterwards handed each new attachment.
    if (!m_thumbnailImage) {
        MemoAttachmentImage::Look look;
        look.fit = MemoAttachmentImage::Fit::cover;
        look.decodeWidth = style.thumbnailDecode;
        look.decodeHeight = style.thumbnailDecode;
        look.placeholder = color(style.placeholder);
        look.placeholderIcon = color(style.placeholderIcon);
        m_thumbnailImage = new MemoAttachmentImage(first, look, m_thumbnail);
        m_thumbnailImage->setGeometry(0, 0, style.thumbnailSide, style.thumbnailSide);
        m_thumbnailImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_extraCount = new ThumbnailVeil(m_thumbnail);
        m_extraCount->setGeometry(m_thumbnailImage->geometry());
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, style.thumbnailSide, style.thumbnailSide), style.thumbnailRadius,
                            style.thumbnailRadius);
        // The mask also clips the image and the veil to the rounded corners. The side is fixed, so
        // setting it once is enough.
        m_thumbnail->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    } else {
        m_thumbnailImage->setAttachment(first);
    }
    m_thumbnailImage->setObjectName(keyed(QStringLiteral("memoPhoto"), first.id));
    // Four photos give +3; a single one gives 0 and hides the veil.
    const auto extra = photos.size() - 1;
    m_extraCount->setVisible(extra > 0);
    m_extraCount->setText(QStringLiteral("+%1").arg(extra));
}

void MemoRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width())
        placeParts();
    else
        m_surfaceWidget->setGeometry(rect());
}

void MemoRow::placeParts()
{
    m_surfaceWidget->setGeometry(rect());
    // There is no measure before the first setData or after clearKeys.
    if (!m_measure)
        return;
    const MemoRowGeometry geometry = layoutMemoRow(*m_measure, width());
    // Only one of the two leading controls shows; the measure sized the leading box for it.
    m_checkAlignment->setGeometry(geometry.leading);
    m_dragHandle->setGeometry(geometry.leading);
    m_content->setGeometry(geometry.content);
    m_headline->setGeometry(geometry.headline);
    m_metadata->setGeometry(geometry.metadata);
    for (int i = 0; i < m_measure->pieces.size(); ++i) {
        const MemoRowPiece& piece = m_measure->pieces.at(i);
        Piece& slot = pieceFor(piece);
        // The rectangles come in the order of the measure's pieces and share their indexes.
        const QRect area = geometry.pieces.at(i);
        slot.box->setGeometry(area);
        if (slot.bell) {
            const int side = kMemoRowStyle.bellSide;
            // Positions are relative to the box. In an area 20 high, a bell of 14 sits at y 3.
            slot.bell->setGeometry(0, (area.height() - side) / 2, side, side);
            const int textX = side + kMemoRowStyle.bellGap;
            const int textHeight = slot.text->fontMetrics().height();
            slot.text->setGeometry(textX, (area.height() - textHeight) / 2, area.width() - textX, textHeight);
        }
        // Undoes the hide in refreshMetadata for a kind that is back, and shows a box built just
        // now.
        slot.box->show();
    }
    if (!geometry.thumbnail.isNull())
        m_thumbnail->setGeometry(geometry.thumbnail);
    if (!geometry.dot.isNull())
        m_dot->setGeometry(geometry.dot);
}

void MemoRow::onCheckbox()
{
    // The checkbox shows state from the data only; a click asks, the list answers with new data.
    m_checkbox->setChecked(m_data.selectionMode ? m_data.selected : m_data.done);
    if (m_data.selectionMode) {
        if (m_data.isMine && m_data.onToggleSelection)
            m_data.onToggleSelection();
        return;
    }
    // An open memo with items is opened rather than completed here. A done one goes on to
    // onCompleteMemo.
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
    // Reorder mode is tested first and makes taps do nothing; in selection mode a tap on someone
    // else's memo is dropped as well.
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
    // Works on own memos, also while selection mode is on.
    if (m_data.isMine && m_data.onStartSelection)
        m_data.onStartSelection();
}

bool MemoRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_surfaceWidget && event->type() == QEvent::Paint) {
        QPainter painter(m_surfaceWidget);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_surface);
        painter.drawRoundedRect(m_surfaceWidget->rect(), kMemoRowStyle.surfaceRadius, kMemoRowStyle.surfaceRadius);
        // True keeps the plain widget from painting after this; m_surface carries the tint,
        // including the steps of the animation.
        return true;
    }
    if (watched == m_content && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The long-press detector swallows the release that ends a long press before it gets here.
        if (mouse->button() == Qt::LeftButton && m_content->rect().contains(mouse->position().toPoint()))
            onContentTap();
        return true;
    }
    // Taken here, because QWidget would ignore the press and pass it up to the parent.
    if (watched == m_content && event->type() == QEvent::MouseButtonPress)
        return true;
    // Positions are global because MemoListView maps them into both its own and the viewport's
    // coordinates. After the press Qt keeps sending moves and the release to the handle, even when
    // the pointer leaves it.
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
