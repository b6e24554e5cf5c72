/*
 * Builds the form for editing an existing memo and runs its save. The draft held by m_draft is the
 * state everything is drawn from: typing or removing a kept photo replaces it, and its
 * draftChanged signal runs showDraft, which updates the save button, the date row and, when
 * needed, the photo strip. Picking photos and choosing dates go through m_editing, which works on
 * the same m_draft. save passes the draft's values to onSave, and the m_saving and m_saved flags
 * tell the destructor whether the staged photos are still the form's to discard.
 */
#include "features/memos/presentation/edit/memo_edit_form.h"

#include "core/presentation/app_colors.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/retire_widget.h"
#include "core/presentation/message_bar_model.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/edit/edit_form_style.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"
#include "features/memos/presentation/edit/memo_edit_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

namespace {

// A photo tile of the strip with its remove button.
QWidget* photoTile(QWidget* picture, const QString& key, const QString& removeKey, std::function<void()> onRemove,
                   QWidget* parent)
{
    const EditFormStyle& style = kEditFormStyle;
    auto* tile = new QWidget(parent);
    tile->setObjectName(key);
    tile->setFixedSize(style.tileSide, style.tileSide);
    // The tile becomes the picture's owner, so deleting the tile deletes both. The remove button
    // is created afterwards and therefore lies on top of the picture.
    picture->setParent(tile);
    picture->setGeometry(tile->rect());
    auto* remove = new QToolButton(tile);
    remove->setObjectName(removeKey);
    remove->setToolTip(QStringLiteral("사진 삭제"));
    remove->setIcon(materialIcon(icons::kClose, color(style.removeIconColor), style.removeIcon));
    remove->setFixedSize(style.removeSide, style.removeSide);
    // Half the side as radius makes the badge a circle: 24 / 2 = 12.
    remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                              .arg(cssColorWithAlpha(style.removeGround))
                              .arg(style.removeSide / 2));
    // Leaves 4 pixels to the top and right edges: 112 - 24 - 4 = 84, so the badge covers x from 84
    // to 108.
    remove->move(style.tileSide - style.removeSide - 4, 4);
    // The tile is the connection's context, so the callback is dropped along with the tile.
    QObject::connect(remove, &QToolButton::clicked, tile, std::move(onRemove));
    return tile;
}

}  // namespace

// The initialisers depend on the member order. m_setup takes over the argument first, and the
// later ones read m_setup because the parameter has been moved from; m_editing needs m_draft to
// exist. Attachments beyond kMaxAttachments do not enter the draft.
MemoEditForm::MemoEditForm(Setup setup, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)),
      m_draft(MemoEditorDraft::create({m_setup.content,
                                       m_setup.dueOn,
                                       m_setup.remindAt,
                                       m_setup.attachments.mid(0, MemoEditorDraft::kMaxAttachments),
                                       {}})),
      m_editing(
          m_draft,
          MemoDraftEditing::Setup{
              .screen = this,
              .chooseDate = m_setup.chooseDate,
              .picker = m_setup.picker,
              .onPickRefused = [this](const MemoAttachmentPickException& error) { showMessage(error.message(), 4000); },
              .onPickLimitReached =
                  [this] { showMessage(QStringLiteral("사진은 메모당 최대 3장까지 추가할 수 있어요."), 4000); }})
{
    const EditFormStyle& style = kEditFormStyle;
    const MemoDraftFormFrame frame = MemoDraftFormFrame::build(
        this, QStringLiteral("memoEditForm"),
        MemoEditHeader::Setup{
            QStringLiteral("메모 수정"), QStringLiteral("메모 상세로 돌아가기"), QStringLiteral("cancelEditedMemo"),
            QStringLiteral("saveEditedMemo"),
            [this] {
                if (m_setup.onCancel)
                    m_setup.onCancel();
            },
            [this] { startWithoutWaiting(save(), QStringLiteral("Memo edit could not be saved: ")); }});
    QVBoxLayout* layout = frame.layout;
    m_header = frame.header;

    // Under the header the form fills the page, its field taking the height the photos and the
    // date row leave. A window too low for them and a few lines of the field scrolls the body
    // rather than laying the date row over the photos.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editMemoBodyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the full viewport, so the editor can stretch; scrolling starts once
    // the content's minimum height no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(style.padding, style.padding, style.padding, style.bottomGap);
    body->setSpacing(style.bodySpacing);
    // The three calls set the order from top to bottom, and all must run before showDraft, which
    // uses the strip and the date button.
    buildEditor(content, body);
    buildPhotoStrip(content, body);
    buildDateButton(content, body);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // Connected only once the widgets exist. The direct call after it draws the starting draft,
    // for which this connection brought no signal.
    connect(&m_draft, &MemoDraftState::draftChanged, this, &MemoEditForm::showDraft);
    showDraft();
}

// After a cancel or a failed save both flags are false and the staged photos are discarded. The
// photos the memo already had are not touched here.
MemoEditForm::~MemoEditForm()
{
    // A save still running hands the photos to the store; they are not ours to delete.
    if (!m_saved && !m_saving)
        m_editing.discard(m_draft.draft()->addedAttachments());
}

void MemoEditForm::buildEditor(QWidget* content, QVBoxLayout* body)
{
    const EditFormStyle& style = kEditFormStyle;
    m_editor = new QPlainTextEdit(content);
    m_editor->setObjectName(QStringLiteral("editMemoInput"));
    m_editor->setPlaceholderText(QStringLiteral("메모 내용을 입력하세요"));
    // Filled before textChanged is connected, so loading the text does not count as an edit.
    m_editor->setPlainText(m_setup.content);
    m_editor->setFont(appFont(style.textSize));
    // The arguments follow the numbers, not the places in the text: %3, the background, comes
    // first in the sheet but third in the calls.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %3; border: 1px solid %1; "
                                           "border-radius: %2px; padding: %4px; }")
                                .arg(cssColor(style.border))
                                .arg(style.fieldRadius)
                                .arg(cssColor(style.field))
                                .arg(style.fieldPadding));
    // The draft is not changed in place: withContent gives a new one, and setting it leads back to
    // showDraft.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.setDraft(m_draft.draft()->withContent(m_editor->toPlainText())); });
    const QFontMetrics metrics(m_editor->font());
    // Padding, the 1 pixel border and the document margin, above and below. With Qt's default
    // margin of 4 this is 2 * (8 + 1 + 4) = 26.
    const int frame = 2 * (style.fieldPadding + 1 + static_cast<int>(m_editor->document()->documentMargin()));
    m_editor->setMinimumHeight(style.editorLeastLines * metrics.lineSpacing() + frame);
    // The only row of the body with a stretch factor, so spare height goes to the text field.
    body->addWidget(m_editor, 1);
}

// The lone add button shows while there are no photos; the strip, with its own add tile, once
// there are.
void MemoEditForm::buildPhotoStrip(QWidget* content, QVBoxLayout* body)
{
    const EditFormStyle& style = kEditFormStyle;
    m_addButton = new QPushButton(materialIcon(icons::kAddPhoto, color(style.accent), style.addIcon),
                                  QStringLiteral("사진 추가"), content);
    m_addButton->setObjectName(QStringLiteral("addEditedMemoImage"));
    m_addButton->setProperty("kind", QStringLiteral("text"));
    connect(m_addButton, &QPushButton::clicked, this,
            [this] { startWithoutWaiting(pickImages(), QStringLiteral("Memo photos could not be picked: ")); });
    body->addWidget(m_addButton, 0, Qt::AlignLeft);

    auto* stripScroll = new QScrollArea(content);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setFixedHeight(style.stripHeight + 4);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setWidgetResizable(true);
    m_strip = new QWidget(stripScroll);
    m_strip->setObjectName(QStringLiteral("editMemoImages"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(style.tileSpacing);
    stripScroll->setWidget(m_strip);
    body->addWidget(stripScroll);
    // The strip remembers its scroll area so that refreshPhotos can hide the whole area; hiding
    // just the strip would leave an empty band of fixed height.
    m_strip->setProperty("scrollArea", QVariant::fromValue(static_cast<QObject*>(stripScroll)));
}

void MemoEditForm::buildDateButton(QWidget* content, QVBoxLayout* body)
{
    // The row works on m_editing directly; the form's own part is to show the draft's date again
    // in showDraft.
    m_dateButton = draftDateButton(m_editing,
                                   {QStringLiteral("editMemoDateButton"), QStringLiteral("clearEditedMemoDate"),
                                    QStringLiteral("Memo date could not be chosen: ")},
                                   content);
    body->addWidget(m_dateButton);
}

void MemoEditForm::showDraft()
{
    const MemoEditorDraftPtr& draft = m_draft.draft();
    // Compares counts, not photos, so an operation has to change a count for the strip to be
    // redrawn. Typing with 2 kept and 1 staged leaves it alone, while removing a kept one gives 1
    // and 1 and rebuilds it. The first call, with nothing shown yet, and an empty strip layout
    // count as changed too.
    const bool photosChanged =
        !m_photosShown || draft->retainedAttachments().size() != m_photosShown->retainedAttachments().size() ||
        draft->addedAttachments().size() != m_photosShown->addedAttachments().size() || m_strip->layout()->count() == 0;
    // The m_saving test keeps the button disabled when the draft changes during a running save.
    m_header->setCanSave(draft->canSubmit() && !m_saving);
    m_dateButton->setDueOn(draft->dueOn());
    if (photosChanged) {
        m_photosShown = draft;
        refreshPhotos();
    }
}

// Rebuilds the strip from nothing: kept photos, staged photos, then the add tile while there is
// room. The remove callbacks hold plain indexes, which stay right because each removal changes a
// count and brings new tiles. After kept photo 0 of 2 goes, the former photo 1 gets a tile with
// index 0.
void MemoEditForm::refreshPhotos()
{
    const EditFormStyle& style = kEditFormStyle;
    // A photo's remove badge may be what is clicked now.
    retireLayoutWidgets(m_stripLayout);
    const MemoEditorDraft& draft = *m_draft.draft();
    const bool any = draft.attachmentCount() > 0;
    m_addButton->setVisible(!any);
    auto* scroll = qobject_cast<QWidget*>(m_strip->property("scrollArea").value<QObject*>());
    if (scroll)
        scroll->setVisible(any);
    // With no photos the strip stays empty, without even the add tile, since the lone button is
    // showing.
    if (!any)
        return;
    const QList<MemoAttachment>& retained = draft.retainedAttachments();
    MemoAttachmentImage::Look look;
    look.fit = MemoAttachmentImage::Fit::contain;
    // Twice the tile side, 224 pixels for a tile of 112, keeps the picture sharp on screens scaled
    // up to 200%.
    look.decodeWidth = style.tileSide * 2;
    look.ground = color(style.photoGround);
    look.placeholder = color(style.placeholder);
    look.placeholderIcon = color(style.placeholderIcon);
    for (int i = 0; i < retained.size(); ++i) {
        auto* picture = new MemoAttachmentImage(m_setup.services, retained.at(i), m_setup.memoId, look);
        const QString id = retained.at(i).id;
        m_stripLayout->addWidget(photoTile(
            picture, QStringLiteral("editExistingMemoImage-") + id, QStringLiteral("removeExistingMemoImage-") + id,
            [this, i] { removeRetainedAt(i); }, m_strip));
    }
    // Staged photos are cropped to fill, and decoded like the kept ones: off the UI thread, once
    // per staged file however often the strip is rebuilt.
    MemoAttachmentImage::Look stagedLook = look;
    stagedLook.fit = MemoAttachmentImage::Fit::cover;
    // Covering the tile needs enough pixels in both directions, so the height is given as well as
    // the width.
    stagedLook.decodeHeight = style.tileSide * 2;
    stagedLook.ground = Qt::transparent;
    const QList<MemoAttachmentDraft>& added = draft.addedAttachments();
    for (int i = 0; i < added.size(); ++i) {
        auto* picture = new MemoAttachmentImage(m_setup.services, MemoAttachmentImage::stagedPhoto(added.at(i)),
                                                QString(), stagedLook);
        m_stripLayout->addWidget(photoTile(
            picture, QStringLiteral("editAddedMemoImage-%1").arg(i), QStringLiteral("removeAddedMemoImage-%1").arg(i),
            [this, i] { removeAddedAt(i); }, m_strip));
    }
    // At the limit of three, for example 2 kept and 1 staged, no room remains and the add tile is
    // left out.
    if (draft.remainingAttachmentCount() > 0) {
        auto* add = new QPushButton(materialIcon(icons::kAddPhoto, color(style.accent), style.addTileIcon),
                                    QStringLiteral("사진 추가"), m_strip);
        // The same object name as the lone button; the two are never visible together.
        add->setObjectName(QStringLiteral("addEditedMemoImage"));
        add->setFixedSize(style.tileSide, style.tileSide);
        connect(add, &QPushButton::clicked, this,
                [this] { startWithoutWaiting(pickImages(), QStringLiteral("Memo photos could not be picked: ")); });
        m_stripLayout->addWidget(add);
    }
    // Takes up the leftover width, so a few tiles stay together at the left.
    m_stripLayout->addStretch(1);
}

void MemoEditForm::showMessage(const QString& text, int durationMs)
{
    // Both the services and their messageBars function may be missing; the message is then dropped
    // without an error.
    if (MessageBarModel* bars =
            m_setup.services && m_setup.services->messageBars ? m_setup.services->messageBars() : nullptr)
        bars->show(MessageBarEntry{text, durationMs, QString(), nullptr}, MessageBarModel::Placement::replaceCurrent);
}

QCoro::Task<> MemoEditForm::pickImages()
{
    // Hands on the task from m_editing without being a coroutine itself.
    return m_editing.pickImages();
}

void MemoEditForm::removeRetainedAt(int index)
{
    // An index outside the kept photos is ignored. Only the draft loses the photo; onSave learns
    // of it through the shorter retained list, so a cancel leaves the memo as it was.
    if (index >= 0 && index < m_draft.draft()->retainedAttachments().size())
        m_draft.setDraft(m_draft.draft()->removeRetainedAttachmentAt(index));
}

void MemoEditForm::removeAddedAt(int index)
{
    // Staged photos are removed through m_editing, the same object that discards them in the
    // destructor.
    m_editing.removeAddedAt(index);
}

QCoro::Task<> MemoEditForm::chooseDate()
{
    return m_editing.chooseDate();
}

void MemoEditForm::clearSchedule()
{
    m_editing.clearSchedule();
}

QCoro::Task<> MemoEditForm::save()
{
    // A copy of the shared pointer, so the save works on this draft even if the user goes on
    // editing while it runs.
    const MemoEditorDraftPtr draft = m_draft.draft();
    // Calling again during a save does nothing, so onSave cannot run twice at once for the same
    // form.
    if (m_saving || !draft->canSubmit() || !m_setup.onSave)
        co_return;
    // The form can be destroyed while onSave is awaited; the guard tells whether the members may
    // still be touched afterwards.
    QPointer<MemoEditForm> guard(this);
    // Set before the wait, so a destructor running meanwhile leaves the staged photos alone.
    m_saving = true;
    m_header->setCanSave(false);
    const MemoEditResult result{draft->normalizedContent(), draft->dueOn(), draft->remindAt(),
                                draft->retainedAttachments(), draft->addedAttachments()};
    // A local copy keeps the callable and its captures alive until the save ends, even if the form
    // and m_setup go away first.
    const auto onSave = m_setup.onSave;
    bool saved = false;
    try {
        saved = co_await onSave(result);
    } catch (const std::exception&) {
        // A thrown std::exception counts as a save that did not go through: the form stays open to
        // another try and keeps its staged photos.
        saved = false;
    }
    if (!guard)
        co_return;
    // Cleared in the same step that settles m_saved, with no wait between, so a successful save is
    // never seen as neither running nor saved. m_saved stays true once set, even if a later save
    // fails.
    m_saving = false;
    // Only a save that went through hands the staged photos over; otherwise they stay ours to delete.
    m_saved = m_saved || saved;
    // Asks the current draft, not the one that was sent, because the text may have changed or
    // become blank during the save.
    m_header->setCanSave(m_draft.draft()->canSubmit());
}

}  // namespace orsel
