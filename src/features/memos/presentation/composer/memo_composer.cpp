/*
 * Shows the page's memo draft as an input box with photos, a schedule chip and a send button. The
 * draft and the text document live in the page state, not here: buttons call the composer flow,
 * and the state's memoDraftChanged signal brings the result back through refreshDraft. Actions
 * that may need the finished text first commit a syllable still being composed. The state and the
 * flow are held by reference, so both must outlive the widget.
 */
#include "features/memos/presentation/composer/memo_composer.h"

#include "core/async/after_next_frame.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/retire_widget.h"
#include "features/memos/presentation/composer/composer_style.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/composer/schedule_chip.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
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

// One staged photo with its remove badge. The picture comes from the page's photo decoder, off
// the UI thread and once per staged file, so neither a huge photo nor a rebuilt strip holds up the
// window.
class ComposerPhoto final : public QWidget {
public:
    ComposerPhoto(const MemoScreenServicesPtr& services, const MemoAttachmentDraft& draft, int index,
                  MemoComposerFlow& flow, QWidget* parent)
        : QWidget(parent)
    {
        const ComposerStyle& style = kComposerStyle;
        // Half the badge hangs over the photo's right edge: 40 + 16 / 2 gives a width of 48, the
        // badge starts at 48 - 16 = 32 and the photo ends at 40.
        setFixedSize(style.photoSide + style.removeBadgeSide / 2, style.stripHeight);
        MemoAttachmentImage::Look look;
        look.fit = MemoAttachmentImage::Fit::cover;
        // Twice the shown side, 80 for 40, which gives a screen with a scale factor of 2 one
        // decoded pixel for each of its own.
        look.decodeWidth = style.photoSide * 2;
        look.decodeHeight = style.photoSide * 2;
        look.placeholder = color(style.placeholder);
        look.placeholderIcon = color(style.muted);
        look.cornerRadius = style.photoRadius;
        auto* picture =
            new MemoAttachmentImage(services, MemoAttachmentImage::stagedPhoto(draft), QString(), look, this);
        picture->setGeometry(0, height() - style.photoSide - 1, style.photoSide, style.photoSide);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Created after the picture, because Qt stacks later siblings on top and the badge
        // overlaps the photo.
        auto* remove = iconButton(this, QStringLiteral("removeMemoImage-%1").arg(index), icons::kClose, style.onAccent,
                                  style.removeBadgeSide, style.removeBadgeIcon);
        remove->setToolTip(QStringLiteral("사진 삭제"));
        remove->setAccessibleName(QStringLiteral("사진 삭제"));
        remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                                  .arg(cssColorWithAlpha(style.badgeGround))
                                  .arg(style.removeBadgeSide / 2));
        remove->move(width() - style.removeBadgeSide, 0);
        // The index is fixed when the widget is made. It stays right because refreshPhotos
        // rebuilds the whole strip whenever the list of files changes.
        connect(remove, &QToolButton::clicked, this, [&flow, index] { flow.removeMemoImage(index); });
    }
};

}  // namespace

MemoComposer::MemoComposer(MemoInboxPageState& state, MemoComposerFlow& flow, MemoScreenServicesPtr services,
                           QWidget* parent)
    : QWidget(parent), m_state(state), m_flow(flow), m_services(std::move(services))
{
    const ComposerStyle& style = kComposerStyle;
    setObjectName(QStringLiteral("memoInputContainer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.padding, style.padding / 2, style.padding, 0);
    layout->setSpacing(0);

    m_edit = new MemoComposerEdit(this);
    QTextDocument* document = m_state.composerDocument();
    // A plain text edit accepts only a document with this layout type. One that already has it,
    // for instance from an earlier composer on the same page state, keeps it, since the layout may
    // be in use.
    if (!qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    m_edit->setDocument(document);
    m_edit->setFont(appFont(style.textSize));
    m_edit->setPlaceholderText(QStringLiteral("생각난 내용을 입력하세요"));
    // Shared by the keyboard and the send button, so both commit the composition before sending.
    const auto submit = [this] {
        runAfterCommit(
            [this] { startWithoutWaiting(m_flow.submitMemo(), QStringLiteral("Memo could not be sent: ")); });
    };
    connect(m_edit, &MemoComposerEdit::submitRequested, this, submit);
    // The border is painted by this widget but depends on the edit's focus, so a focus change has
    // to repaint it.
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
    connect(m_pickButton, &QToolButton::clicked, this, [this] {
        runAfterCommit([this] {
            startWithoutWaiting(m_flow.pickMemoImages(), QStringLiteral("Memo photos could not be picked: "));
        });
    });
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
    // The area is a plain widget without handlers of its own; eventFilter turns a click on it into
    // focus for the edit.
    m_blankArea->installEventFilter(this);
    auto* blank = new QHBoxLayout(m_blankArea);
    blank->setContentsMargins(0, 0, 0, 0);
    blank->setSpacing(style.clearDateGap);
    blank->addStretch(1);
    m_chip = new ScheduleChip(m_blankArea);
    connect(m_chip, &ScheduleChip::clicked, this, [this] {
        runAfterCommit(
            [this] { startWithoutWaiting(m_flow.chooseDate(), QStringLiteral("Memo date could not be chosen: ")); });
    });
    blank->addWidget(m_chip);
    m_clearDate = iconButton(m_blankArea, QStringLiteral("clearDateButton"), icons::kClose, style.muted,
                             style.clearDateSide, style.clearDateIcon);
    m_clearDate->setToolTip(QStringLiteral("날짜와 알림 지우기"));
    m_clearDate->setAccessibleName(QStringLiteral("날짜와 알림 지우기"));
    connect(m_clearDate, &QToolButton::clicked, this, [this] { m_flow.clearMemoSchedule(); });
    blank->addWidget(m_clearDate);
    // The only stretched item of the row: it takes the width the photos and buttons leave, and the
    // stretch inside it pushes the chip towards the send button.
    row->addWidget(m_blankArea, 1);

    m_send = iconButton(m_accessory, QStringLiteral("addMemoButton"), icons::kArrowForward, style.onAccent,
                        style.sendSide, style.sendIcon);
    m_send->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                              .arg(cssColor(style.accent))
                              .arg(style.sendSide / 2));
    m_send->setAutoRaise(false);
    connect(m_send, &QToolButton::clicked, this, submit);
    row->addWidget(m_send);
    layout->addWidget(m_accessory);

    setMaxLines(5);
    // Runs once the strip, chip and buttons exist, because it touches all of them; later drafts
    // arrive through the signal connected next.
    refreshDraft();
    connect(&m_state, &MemoInboxPageState::memoDraftChanged, this, &MemoComposer::refreshDraft);
    connect(&m_state, &MemoInboxPageState::configChanged, this, &MemoComposer::refreshPickButton);
    connect(&m_flow, &MemoComposerFlow::composerFocusRequested, this,
            [this] { afterNextFrame(this, [this] { focusInput(); }); });
}

void MemoComposer::runAfterCommit(const std::function<void()>& action)
{
    // The send button and the others take no focus, so a syllable may still be composing; the
    // action reads the text, which must hold it.
    m_edit->commitComposition();
    action();
}

void MemoComposer::setMaxLines(int lines)
{
    m_edit->setMaxLines(lines);
}

void MemoComposer::refreshDraft()
{
    refreshPhotos();
    refreshSchedule();
}

void MemoComposer::focusInput()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

// The least height the composer can have, whatever has been typed. It swaps the edit's present
// minimum for that of one line: with 5 of top margin, 44 for the accessory row and an edit minimum
// of 80 the hint is 129, and a line of 24 gives 129 - 80 + 24 = 73. The calendar tab relies on
// this to keep its header still during typing.
int MemoComposer::leastHeight() const
{
    return minimumSizeHint().height() - m_edit->minimumHeight() + m_edit->heightForLines(1);
}

// Picking is off at three photos or when the config has no picker. The tooltip explains only the
// first case, so it also has to be set back when a photo is removed.
void MemoComposer::refreshPickButton()
{
    const bool full = m_state.memoDraft()->addedAttachments().size() >= 3;
    m_pickButton->setEnabled(!full && m_state.config().attachmentPicker);
    m_pickButton->setToolTip(full ? QStringLiteral("사진은 최대 3장까지 첨부할 수 있어요")
                                  : QStringLiteral("사진 추가"));
}

void MemoComposer::refreshPhotos()
{
    refreshPickButton();
    const QList<MemoAttachmentDraft>& photos = m_state.memoDraft()->addedAttachments();
    QStringList files;
    for (const MemoAttachmentDraft& photo : photos)
        files.append(photo.localPath);
    // Set before the early return: with no photos at the start both lists are empty, and the strip
    // would otherwise stay visible.
    m_strip->setVisible(!photos.isEmpty());
    // Compares the paths in order, so a draft change that leaves the photos alone, such as a new
    // due date, keeps the widgets and their decoded pictures.
    if (files == m_shownPhotos)
        return;
    m_shownPhotos = files;
    // A photo's remove badge may be what is clicked now.
    retireLayoutWidgets(m_stripLayout);
    // The position in the draft becomes the index that the remove badge passes to the flow.
    for (int i = 0; i < photos.size(); ++i)
        m_stripLayout->addWidget(new ComposerPhoto(m_services, photos.at(i), i, m_flow, m_strip));
}

void MemoComposer::refreshSchedule()
{
    const MemoEditorDraft& draft = *m_state.memoDraft();
    // Three photos fill 3 * 48 + 2 * 3 = 150 pixels of the row, so below a width of 360 the chip
    // is told to stack; at 360, or with two photos, it is not.
    const bool stacked =
        draft.addedAttachments().size() >= 3 && m_accessory->width() < kComposerStyle.stackedBreakpoint;
    m_chip->setSchedule(draft.dueOn(), draft.remindAt(), stacked);
    m_clearDate->setVisible(draft.dueOn().has_value());
}

// Stacking depends on the row's width, so it is decided anew at each size.
void MemoComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshSchedule();
}

bool MemoComposer::eventFilter(QObject* watched, QEvent* event)
{
    // The press is consumed as well, so it does not travel on to the parent widgets; the focus
    // moves on release.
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
    // Focus swaps the border for the accent colour at an opacity of 0.28; the width stays at 1, so
    // nothing shifts.
    if (m_edit->hasFocus()) {
        edge = color(style.accent);
        edge.setAlphaF(style.focusBorderOpacity);
    }
    painter.setPen(QPen(edge, 1));
    painter.setBrush(color(style.background));
    // A pen of 1 pixel is centred on its path. Half a pixel of inset keeps the whole line inside:
    // in a width of 300 the path runs from 0.5 to 299.5 and the line covers 0 to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
}

}  // namespace orsel
