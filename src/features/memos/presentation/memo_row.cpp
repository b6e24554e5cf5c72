#include "features/memos/presentation/memo_row.h"

#include "core/calendar/date_utils.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/flow_layout.h"
#include "core/presentation/long_press_detector.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/memo_attachment_image.h"
#include "features/memos/presentation/memo_display_labels.h"
#include "features/memos/presentation/memo_link_text.h"
#include "features/memos/presentation/memo_row_checkbox.h"
#include "features/memos/presentation/memo_row_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace orsel {

namespace {

constexpr char32_t kDragIndicator = 0xe945;
constexpr char32_t kBell = 0xe7f4;

QString keyed(const QString& prefix, const QString& id)
{
    return prefix + QLatin1Char('-') + id;
}

// A metadata piece: text in one tone, optionally struck through.
QLabel* metadataLabel(const QString& text, QRgb tone, QFont::Weight weight, bool struck)
{
    auto* label = new QLabel(text);
    // The author's name comes from outside: never read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(kMemoRowStyle.metadataSize, weight);
    font.setStrikeOut(struck);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color(tone));
    label->setPalette(palette);
    return label;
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
        painter.end();
        QLabel::paintEvent(event);
    }
};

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

QString MemoRow::rowKey(const MemoRowData& data)
{
    QString prefix = data.done ? QStringLiteral("done") : QStringLiteral("active");
    if (data.emphasis == MemoRowEmphasis::itemAdded)
        prefix = QStringLiteral("updated");
    else if (data.emphasis == MemoRowEmphasis::newMemo)
        prefix = QStringLiteral("new");
    return keyed(prefix, data.memo->id());
}

MemoRow::MemoRow(MemoRowData data, DateTime now, QWidget* parent) : QWidget(parent), m_data(std::move(data))
{
    build();
    m_surface = surfaceColor();
    refresh(now);
}

void MemoRow::build()
{
    const MemoRowStyle& style = kMemoRowStyle;
    const QString& id = m_data.memo->id();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_surfaceWidget = new QWidget(this);
    m_surfaceWidget->setObjectName(keyed(QStringLiteral("memoRowSurface"), id));
    m_surfaceWidget->installEventFilter(this);
    outer->addWidget(m_surfaceWidget);

    auto* row = new QHBoxLayout(m_surfaceWidget);
    row->setSpacing(style.contentGap);

    m_checkAlignment = new QWidget(m_surfaceWidget);
    m_checkAlignment->setObjectName(keyed(QStringLiteral("memoCheckAlignment"), id));
    m_checkAlignment->setFixedSize(style.checkboxBox, style.checkboxBox);
    auto* checkLayout = new QHBoxLayout(m_checkAlignment);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    m_checkbox = new MemoRowCheckbox(m_checkAlignment);
    connect(m_checkbox, &MemoRowCheckbox::clicked, this, [this] { onCheckbox(); });
    checkLayout->addWidget(m_checkbox, 0, Qt::AlignCenter);
    row->addWidget(m_checkAlignment, 0, Qt::AlignTop);

    m_dragHandle = new DragHandle(m_surfaceWidget);
    m_dragHandle->setObjectName(keyed(QStringLiteral("memoDragHandle"), id));
    m_dragHandle->installEventFilter(this);
    row->addWidget(m_dragHandle, 0, Qt::AlignVCenter);

    m_content = new QWidget(m_surfaceWidget);
    m_content->setObjectName(keyed(QStringLiteral("memoContent"), id));
    m_content->installEventFilter(this);
    m_longPress = new LongPressDetector(m_content);
    connect(m_longPress, &LongPressDetector::longPressed, this, [this] { onContentLongPress(); });
    row->addWidget(m_content, 1);

    auto* content = new QHBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_textBlock = new QWidget(m_content);
    m_textBlock->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* text = new QVBoxLayout(m_textBlock);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(style.headlineGap);
    MemoLinkText::Look look{appFont(style.headlineSize, QFont::Medium),
                            color(style.headline),
                            color(style.accent),
                            style.headlineLineHeight,
                            style.headlineMaxLines,
                            false,
                            true};
    m_headline = new MemoLinkText(look, m_textBlock);
    m_headline->setObjectName(keyed(QStringLiteral("memoHeadline"), id));
    text->addWidget(m_headline);
    text->addStretch(1);
    m_metadata = new QWidget(m_textBlock);
    m_metadata->setObjectName(keyed(QStringLiteral("memoMetadata"), id));
    m_metadataLayout = new FlowLayout(m_metadata, style.metadataSpacing, style.metadataLineSpacing);
    m_metadataLayout->setContentsMargins(0, 0, 0, 0);
    text->addWidget(m_metadata);
    content->addWidget(m_textBlock, 1);

    m_thumbnail = new QWidget(m_content);
    m_thumbnail->setObjectName(keyed(QStringLiteral("memoPhoto"), id));
    m_thumbnail->setFixedSize(style.thumbnailSide, style.thumbnailSide);
    content->addSpacing(style.photoGap);
    content->addWidget(m_thumbnail, 0, Qt::AlignVCenter);

    m_dot = new EmphasisDot(m_content);
    content->addSpacing(style.dotGap);
    content->addWidget(m_dot, 0, Qt::AlignVCenter);

    m_surfaceAnimation = new QVariantAnimation(this);
    m_surfaceAnimation->setDuration(style.backgroundAnimationMs);
    connect(m_surfaceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_surface = value.value<QColor>();
        m_surfaceWidget->update();
    });
}

void MemoRow::setData(MemoRowData data, DateTime now)
{
    const bool sameMemo = data.memo->id() == m_data.memo->id();
    m_data = std::move(data);
    Q_ASSERT(sameMemo);
    Q_UNUSED(sameMemo);
    refresh(now);
    const QColor target = surfaceColor();
    if (target != m_surface) {
        m_surfaceAnimation->stop();
        m_surfaceAnimation->setStartValue(m_surface);
        m_surfaceAnimation->setEndValue(target);
        m_surfaceAnimation->start();
    }
}

QColor MemoRow::surfaceColor() const
{
    const MemoRowStyle& style = kMemoRowStyle;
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

void MemoRow::refresh(const DateTime& now)
{
    const MemoRowStyle& style = kMemoRowStyle;
    const Memo& memo = *m_data.memo;
    setObjectName(rowKey(m_data));
    const int padding = m_data.compactRows ? style.compactVerticalPadding : style.verticalPadding;
    m_surfaceWidget->layout()->setContentsMargins(style.horizontalPadding, padding, style.horizontalPadding, padding);

    m_checkAlignment->setVisible(!m_data.reorderable);
    m_dragHandle->setVisible(m_data.reorderable);
    m_checkbox->setObjectName(memo.hasItems() ? keyed(QStringLiteral("memoProgress"), memo.id()) : QString());
    m_checkbox->setChecked(m_data.selectionMode ? m_data.selected : m_data.done);
    m_checkbox->setEnabled(!m_data.selectionMode || m_data.isMine);

    MemoLinkText::Look look{appFont(style.headlineSize, QFont::Medium),
                            color(m_data.done ? style.muted : style.headline),
                            color(style.accent),
                            style.headlineLineHeight,
                            style.headlineMaxLines,
                            m_data.done,
                            true};
    m_headline->setLook(look);
    m_headline->setText(memo.content());
    // A tap in selection or reorder mode selects or drags; links wait for normal mode.
    m_headline->setLinksActive(!m_data.selectionMode && !m_data.reorderable);

    refreshMetadata(now);
    refreshThumbnail();
    const bool hasPhotos = !memo.attachments().isEmpty();
    m_textBlock->setFixedHeight(hasPhotos ? style.photoBlockHeight : QWIDGETSIZE_MAX);
    if (!hasPhotos)
        m_textBlock->setMinimumHeight(0);
    m_dot->setVisible(m_data.emphasis != MemoRowEmphasis::none);
    static_cast<EmphasisDot*>(m_dot)->setTone(m_data.emphasis == MemoRowEmphasis::itemAdded ? style.slate
                                                                                            : style.accent);
    m_content->setCursor(m_data.reorderable ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void MemoRow::refreshMetadata(const DateTime& now)
{
    const MemoRowStyle& style = kMemoRowStyle;
    const Memo& memo = *m_data.memo;
    while (QLayoutItem* item = m_metadataLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DateTime today = dateOnly(now.toLocal());
    const QString author = m_data.isMine ? QStringLiteral("나") : memo.authorName();
    const DateTime shownTime = m_data.done && memo.doneAt() ? *memo.doneAt() : memo.createdAt();
    auto* who = metadataLabel(author + QStringLiteral(" · ") + relativeTimeLabel(shownTime, now), style.muted,
                              QFont::Normal, false);
    who->setObjectName(keyed(QStringLiteral("memoAuthorTime"), memo.id()));
    m_metadataLayout->addWidget(who);

    if (memo.dueOn()) {
        const DateTime dueDay = dateOnly(*memo.dueOn());
        const bool overdue = dueDay.isBefore(today);
        auto* due = metadataLabel(dueDateLabel(*memo.dueOn(), now), m_data.done || overdue ? style.muted : style.accent,
                                  QFont::DemiBold, overdue && !m_data.done);
        due->setObjectName(keyed(QStringLiteral("memoDueDate"), memo.id()));
        m_metadataLayout->addWidget(due);
    }
    if (memo.remindAt()) {
        const bool passed = !memo.remindAt()->isAfter(now);
        const QRgb tone = m_data.done || passed ? style.muted : style.accent;
        auto* reminder = new QWidget;
        reminder->setObjectName(keyed(QStringLiteral("memoReminder"), memo.id()));
        auto* layout = new QHBoxLayout(reminder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(style.bellGap);
        auto* bell = new QLabel(reminder);
        bell->setPixmap(materialIcon(kBell, color(tone), 13).pixmap(13, 13));
        layout->addWidget(bell);
        layout->addWidget(
            metadataLabel(formatReminderTime(*memo.remindAt()), tone, QFont::Medium, passed && !m_data.done));
        m_metadataLayout->addWidget(reminder);
    }
    if (memo.hasItems()) {
        auto* progress =
            metadataLabel(QStringLiteral("%1/%2 완료").arg(memo.completedItemCount()).arg(memo.checklistItems().size()),
                          m_data.done ? style.muted : style.accent, QFont::Medium, false);
        progress->setObjectName(keyed(QStringLiteral("memoChecklistCount"), memo.id()));
        m_metadataLayout->addWidget(progress);
    }
    for (QLabel* label : m_metadata->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MemoRow::refreshThumbnail()
{
    const MemoRowStyle& style = kMemoRowStyle;
    const QList<MemoAttachment>& photos = m_data.memo->attachments();
    m_thumbnail->setVisible(!photos.isEmpty());
    if (photos.isEmpty())
        return;
    const MemoAttachment& first = photos.first();
    if (!m_thumbnailImage) {
        MemoAttachmentImage::Look look;
        look.fit = MemoAttachmentImage::Fit::cover;
        look.decodeWidth = style.thumbnailDecode;
        look.decodeHeight = style.thumbnailDecode;
        look.placeholder = color(style.placeholder);
        look.placeholderIcon = color(style.placeholderIcon);
        m_thumbnailImage = new MemoAttachmentImage(first, m_data.memo->id(), look, m_thumbnail);
        m_thumbnailImage->setGeometry(0, 0, style.thumbnailSide, style.thumbnailSide);
        m_thumbnailImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_extraCount = new ThumbnailVeil(m_thumbnail);
        m_extraCount->setGeometry(m_thumbnailImage->geometry());
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, style.thumbnailSide, style.thumbnailSide), style.thumbnailRadius,
                            style.thumbnailRadius);
        m_thumbnail->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    } else {
        m_thumbnailImage->setAttachment(first);
    }
    m_thumbnailImage->setObjectName(keyed(QStringLiteral("memoPhoto"), first.id));
    const auto extra = photos.size() - 1;
    m_extraCount->setVisible(extra > 0);
    m_extraCount->setText(QStringLiteral("+%1").arg(extra));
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
    if (watched == m_surfaceWidget && event->type() == QEvent::Paint) {
        QPainter painter(m_surfaceWidget);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_surface);
        painter.drawRoundedRect(m_surfaceWidget->rect(), kMemoRowStyle.surfaceRadius, kMemoRowStyle.surfaceRadius);
        return true;
    }
    if (watched == m_content && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The long-press detector swallows the release that ends a long press before it gets here.
        if (mouse->button() == Qt::LeftButton && m_content->rect().contains(mouse->position().toPoint()))
            onContentTap();
        return true;
    }
    if (watched == m_content && event->type() == QEvent::MouseButtonPress)
        return true;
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

void MemoRow::paintEvent(QPaintEvent*) {}

}  // namespace orsel
