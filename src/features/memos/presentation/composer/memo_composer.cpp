#include "features/memos/presentation/composer/memo_composer.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/composer/composer_style.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/composer/schedule_chip.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextDocumentLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

namespace {

QToolButton* iconButton(QWidget* parent, const QString& key, char32_t icon, QRgb tone, int side, int iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(materialIcon(icon, color(tone), iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(side, side);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One staged photo with its remove badge.
class ComposerPhoto final : public QWidget {
public:
    ComposerPhoto(const MemoAttachmentDraft& draft, int index, std::function<void(int)> onRemove, QWidget* parent)
        : QWidget(parent)
    {
        const ComposerStyle& style = kComposerStyle;
        setFixedSize(style.photoSide + style.removeBadgeSide / 2, style.stripHeight);
        QImageReader reader(draft.localPath);
        reader.setAutoTransform(true);
        const QSize original = reader.size();
        if (original.isValid())
            reader.setScaledSize(
                original.scaled(QSize(style.photoSide * 2, style.photoSide * 2), Qt::KeepAspectRatioByExpanding)
                    .boundedTo(original));
        m_image = reader.read();
        auto* remove = iconButton(this, QStringLiteral("removeMemoImage-%1").arg(index), icons::kClose, style.onAccent,
                                  style.removeBadgeSide, style.removeBadgeIcon);
        remove->setToolTip(QStringLiteral("사진 삭제"));
        remove->setAccessibleName(QStringLiteral("사진 삭제"));
        remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                                  .arg(cssColorWithAlpha(style.badgeGround))
                                  .arg(style.removeBadgeSide / 2));
        remove->move(width() - style.removeBadgeSide, 0);
        connect(remove, &QToolButton::clicked, this, [onRemove, index] {
            if (onRemove)
                onRemove(index);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ComposerStyle& style = kComposerStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, height() - style.photoSide - 1, style.photoSide, style.photoSide);
        QPainterPath clip;
        clip.addRoundedRect(box, style.photoRadius, style.photoRadius);
        painter.setClipPath(clip);
        if (m_image.isNull()) {
            painter.fillRect(box, color(style.placeholder));
            paintMaterialIcon(painter, box, 0xe3ad, color(style.muted), style.photoPlaceholderIcon);
            return;
        }
        const QSizeF target = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center() - QPointF(target.width() / 2, target.height() / 2), target), m_image);
    }

private:
    QImage m_image;
};

}  // namespace

MemoComposer::MemoComposer(QTextDocument* document, QWidget* parent) : QWidget(parent)
{
    const ComposerStyle& style = kComposerStyle;
    setObjectName(QStringLiteral("memoInputContainer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.padding, style.padding / 2, style.padding, 0);
    layout->setSpacing(0);

    m_edit = new MemoComposerEdit(this);
    if (!qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    m_edit->setDocument(document);
    m_edit->setFont(appFont(style.textSize));
    m_edit->setPlaceholderText(QStringLiteral("생각난 내용을 입력하세요"));
    connect(m_edit, &MemoComposerEdit::submitRequested, this, [this] { runAfterCommit(m_config.onSubmit); });
    connect(m_edit, &MemoComposerEdit::focusChanged, this, [this] { update(); });
    layout->addWidget(m_edit);

    m_accessory = new QWidget(this);
    m_accessory->setFixedHeight(style.accessoryHeight);
    auto* row = new QHBoxLayout(m_accessory);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.accessorySpacing);
    m_pickButton = iconButton(m_accessory, QStringLiteral("pickMemoImagesButton"), icons::kAdd, style.muted,
                              style.photoButtonSide, style.photoButtonIcon);
    m_pickButton->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: %2px; }")
                                    .arg(cssColor(style.border))
                                    .arg(style.photoButtonSide / 2));
    connect(m_pickButton, &QToolButton::clicked, this, [this] { runAfterCommit(m_config.onPickImages); });
    row->addWidget(m_pickButton);

    m_strip = new QWidget(m_accessory);
    m_strip->setObjectName(QStringLiteral("selectedMemoImages"));
    m_strip->setFixedHeight(style.stripHeight);
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(style.photoSpacing);
    row->addWidget(m_strip);

    m_blankArea = new QWidget(m_accessory);
    m_blankArea->setObjectName(QStringLiteral("memoInputAccessoryBlankArea"));
    m_blankArea->installEventFilter(this);
    auto* blank = new QHBoxLayout(m_blankArea);
    blank->setContentsMargins(0, 0, 0, 0);
    blank->setSpacing(style.clearDateGap);
    blank->addStretch(1);
    m_chip = new ScheduleChip(m_blankArea);
    connect(m_chip, &ScheduleChip::clicked, this, [this] { runAfterCommit(m_config.onChooseDate); });
    blank->addWidget(m_chip);
    m_clearDate = iconButton(m_blankArea, QStringLiteral("clearDateButton"), icons::kClose, style.muted,
                             style.clearDateSide, style.clearDateIcon);
    m_clearDate->setToolTip(QStringLiteral("날짜와 알림 지우기"));
    m_clearDate->setAccessibleName(QStringLiteral("날짜와 알림 지우기"));
    connect(m_clearDate, &QToolButton::clicked, this, [this] {
        if (m_config.onClearSchedule)
            m_config.onClearSchedule();
    });
    blank->addWidget(m_clearDate);
    row->addWidget(m_blankArea, 1);

    m_send = iconButton(m_accessory, QStringLiteral("addMemoButton"), icons::kArrowForward, style.onAccent,
                        style.sendSide, style.sendIcon);
    m_send->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                              .arg(cssColor(style.accent))
                              .arg(style.sendSide / 2));
    m_send->setAutoRaise(false);
    connect(m_send, &QToolButton::clicked, this, [this] { runAfterCommit(m_config.onSubmit); });
    row->addWidget(m_send);
    layout->addWidget(m_accessory);
    setConfig({});
}

void MemoComposer::runAfterCommit(std::function<void()> action)
{
    // The send button and the others take no focus, so a syllable may still be composing; the
    // action reads the text, which must hold it. The action is a copy: it may replace the config.
    m_edit->commitComposition();
    if (action)
        action();
}

void MemoComposer::setConfig(MemoComposerConfig config)
{
    m_config = std::move(config);
    m_edit->setMaxLines(m_config.maxLines);
    refreshPhotos();
    refreshSchedule();
}

void MemoComposer::focusInput()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

int MemoComposer::leastHeight() const
{
    return minimumSizeHint().height() - m_edit->minimumHeight() + m_edit->heightForLines(1);
}

void MemoComposer::refreshPhotos()
{
    const int count = static_cast<int>(m_config.addedAttachments.size());
    const bool full = count >= 3;
    m_pickButton->setEnabled(!full && static_cast<bool>(m_config.onPickImages));
    m_pickButton->setToolTip(full ? QStringLiteral("사진은 최대 3장까지 첨부할 수 있어요")
                                  : QStringLiteral("사진 추가"));
    while (QLayoutItem* item = m_stripLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < count; ++i)
        m_stripLayout->addWidget(
            new ComposerPhoto(m_config.addedAttachments.at(i), i, m_config.onRemoveImage, m_strip));
    m_strip->setVisible(count > 0);
}

void MemoComposer::refreshSchedule()
{
    const bool stacked =
        m_config.addedAttachments.size() >= 3 && m_accessory->width() < kComposerStyle.stackedBreakpoint;
    m_chip->setSchedule(m_config.dueOn, m_config.remindAt, stacked);
    m_clearDate->setVisible(m_config.dueOn.has_value());
}

void MemoComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshSchedule();
}

bool MemoComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_blankArea && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == m_blankArea && event->type() == QEvent::MouseButtonRelease) {
        focusInput();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MemoComposer::paintEvent(QPaintEvent*)
{
    const ComposerStyle& style = kComposerStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor edge = color(style.border);
    if (m_edit->hasFocus()) {
        edge = color(style.accent);
        edge.setAlphaF(style.focusBorderOpacity);
    }
    painter.setPen(QPen(edge, 1));
    painter.setBrush(color(style.background));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
}

}  // namespace orsel
