/*
 * Lets the user check a shared text, pick the space it goes to and set a date, then hands the
 * result to onSave. The draft state is the common source: typing writes the text into it, the date
 * editing works on it, and each draftChanged brings the save and date buttons up to date. The
 * draft is not written back into the editor, so the two cannot trigger each other in a loop. The
 * chosen space stays outside the draft, in m_selected, and joins it only when saving.
 */
#include "features/memos/presentation/share/share_memo_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/edit/memo_edit_parts.h"
#include "features/memos/presentation/share/share_style.h"
#include "features/memos/presentation/share/shared_memo_space_button.h"
#include "features/memos/presentation/share/space_destination_sheet.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QtMath>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orsel {

namespace {

// An id that is not in the list falls back to the first destination. For an empty list, value(0)
// gives a default-constructed destination, where reading the first element would be invalid.
MemoSpaceDestination initialDestination(const QList<MemoSpaceDestination>& destinations, const QString& spaceId)
{
    for (const MemoSpaceDestination& destination : destinations) {
        if (destination.spaceId == spaceId)
            return destination;
    }
    return destinations.value(0);
}

// Every block of the document gets the line height; blocks made later by Enter or a paste take
// the format of the block they split, so setting it once holds for the whole text.
void applyLineHeight(QTextEdit* editor, qreal lineHeight)
{
    QTextBlockFormat format;
    // Proportional height is given in percent, so a factor of 1.5 becomes 150.
    format.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    // Merged rather than set, so that the blocks' other format properties stay as they are.
    cursor.mergeBlockFormat(format);
    // The format change is itself an undoable step; left on the stack, the user's first undo would
    // take the line height away.
    editor->document()->clearUndoRedoStacks();
}

}  // namespace

// The other initialisers read m_setup and not the parameter, which has been moved from by then, so
// m_setup must be declared before those members.
ShareMemoPage::ShareMemoPage(Setup setup, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)),
      m_selected(initialDestination(m_setup.destinations, m_setup.initialSpaceId)),
      m_draft(MemoEditorDraft::create({m_setup.sharedText, std::nullopt, std::nullopt, {}, {}})),
      m_editing(m_draft, MemoDraftEditing::Setup{.screen = this,
                                                 .chooseDate = m_setup.chooseDate,
                                                 .dismissFocus = [this] { dismissInputFocus(); }})
{
    const ShareStyle& style = kShareStyle;
    const MemoDraftFormFrame frame = MemoDraftFormFrame::build(
        this, QStringLiteral("shareMemoPage"),
        MemoEditHeader::Setup{QStringLiteral("공유 메모로 저장"), QStringLiteral("공유 메모 저장 취소"),
                              QStringLiteral("cancelSharedMemo"), QStringLiteral("saveSharedMemoButton"),
                              [this] {
                                  if (m_setup.onCancel)
                                      m_setup.onCancel();
                              },
                              [this] { save(); }});
    QVBoxLayout* layout = frame.layout;
    m_header = frame.header;
    // In a low window the body scrolls between the header and the date row, which stay in view.
    auto* bodyScroll = new QScrollArea(this);
    bodyScroll->setObjectName(QStringLiteral("sharedMemoBodyScroll"));
    bodyScroll->setWidgetResizable(true);
    bodyScroll->setFrameShape(QFrame::NoFrame);
    bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildBody also sets m_spaceButton and m_editor, so it has to run before the editor becomes
    // the focus proxy below.
    bodyScroll->setWidget(buildBody());
    layout->addWidget(bodyScroll, 1);

    auto* dateRow = new QVBoxLayout;
    dateRow->setContentsMargins(style.bodySide, 0, style.bodySide, style.dateRowBottom);
    m_dateButton = draftDateButton(m_editing,
                                   {QStringLiteral("sharedMemoDateButton"), QStringLiteral("clearSharedMemoDate"),
                                    QStringLiteral("Shared memo date could not be chosen: ")},
                                   this);
    dateRow->addWidget(m_dateButton);
    layout->addLayout(dateRow);
    // The page opens for checking the text: the focus it gets goes to the text.
    setFocusProxy(m_editor);
    connect(&m_draft, &MemoDraftState::draftChanged, this, &ShareMemoPage::showDraft);
    // No signal arrives for the draft made in the initialiser list, so the first state is shown by
    // hand. This needs both m_header and m_dateButton.
    showDraft();
}

// The editor is a child widget and is destroyed only in QWidget's destructor, after m_draft is
// gone. Cutting its connections here keeps a late textChanged from reaching the destroyed draft.
ShareMemoPage::~ShareMemoPage()
{
    disconnect(m_editor, nullptr, this, nullptr);
}

QWidget* ShareMemoPage::buildBody()
{
    const ShareStyle& style = kShareStyle;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(style.bodySide, style.bodyTop, style.bodySide, style.bodyBottom);
    layout->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("저장할 공간"), body);
    label->setFont(appFont(style.spaceLabelSize));
    setTextColor(label, style.muted);
    layout->addWidget(label);
    layout->addSpacing(style.spaceLabelGap);
    // The flag uses the same limit as chooseSpace: there is something to choose from two
    // destinations on.
    m_spaceButton = new SharedMemoSpaceButton(
        m_setup.destinations.size() >= 2,
        [this] { startWithoutWaiting(chooseSpace(), QStringLiteral("Shared memo space could not be chosen: ")); },
        body);
    m_spaceButton->setDestination(m_selected);
    layout->addWidget(m_spaceButton);
    layout->addSpacing(style.textBoxGap);
    layout->addWidget(buildTextBox(body), 1);
    return body;
}

QWidget* ShareMemoPage::buildTextBox(QWidget* parent)
{
    const ShareStyle& style = kShareStyle;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("sharedMemoTextBox"));
    // Lets a plain QWidget paint the background and border from its style sheet.
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the border and radius do not pass on to the editor
    // inside.
    box->setStyleSheet(
        QStringLiteral("#sharedMemoTextBox { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(cssColor(style.box), cssColor(style.border))
            .arg(style.boxRadius));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(style.textInset, style.textInset, style.textInset, style.textInset);
    // Never lower than a few lines of text within its insets and its border.
    const qreal line = QFontMetricsF(appFont(style.textSize)).height() * style.textLineHeight;
    // The inset and the 1 pixel border count twice, at top and bottom. With an inset of 12, 3
    // lines and a line of 20.5, that is 2 * 13 + 62 = 88.
    box->setMinimumHeight(2 * (style.textInset + 1) + qCeil(style.textBoxMinLines * line));
    m_editor = new QTextEdit(box);
    m_editor->setObjectName(QStringLiteral("sharedMemoInput"));
    // Formatted text is pasted as plain text, which matches the draft taking only toPlainText.
    m_editor->setAcceptRichText(false);
    m_editor->setPlaceholderText(QStringLiteral("공유받은 내용을 확인하세요"));
    m_editor->setFont(appFont(style.textSize));
    m_editor->setStyleSheet(
        QStringLiteral("QTextEdit, QTextEdit:focus { background: transparent; border: none; padding: 0; }"));
    // Leaves textInset alone to decide the distance between text and border.
    m_editor->document()->setDocumentMargin(0);
    // Comes before the line height, since setPlainText replaces the content together with its
    // block formats, and before the connection, so that filling the editor does not count as an
    // edit.
    m_editor->setPlainText(m_setup.sharedText);
    applyLineHeight(m_editor, style.textLineHeight);
    connect(m_editor, &QTextEdit::textChanged, this,
            [this] { m_draft.setDraft(m_draft.draft()->withContent(m_editor->toPlainText())); });
    layout->addWidget(m_editor);
    return box;
}

void ShareMemoPage::showDraft()
{
    m_header->setCanSave(m_draft.draft()->canSubmit());
    m_dateButton->setDueOn(m_draft.draft()->dueOn());
}

void ShareMemoPage::dismissInputFocus()
{
    // focusWidget may be null when nothing in the page has taken the focus.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

QCoro::Task<> ShareMemoPage::chooseSpace()
{
    if (m_setup.destinations.size() < 2)
        co_return;
    dismissInputFocus();
    // The page can be deleted while the sheet is open; after the wait, the guard is tested before
    // any member is used.
    QPointer<ShareMemoPage> guard(this);
    const std::optional<MemoSpaceDestination> chosen =
        co_await showSpaceDestinationSheet(this, m_setup.destinations, m_selected.spaceId);
    // Without an answer from the sheet, the earlier selection stays.
    if (!guard || !chosen)
        co_return;
    m_selected = *chosen;
    m_spaceButton->setDestination(m_selected);
}

QCoro::Task<> ShareMemoPage::chooseDate()
{
    return m_editing.chooseDate();
}

void ShareMemoPage::clearSchedule()
{
    m_editing.clearSchedule();
}

void ShareMemoPage::save()
{
    const MemoEditorDraft& draft = *m_draft.draft();
    // The same test that enables the save button, made again because save does not rely on the
    // button's state. Without onSave there is nobody to take the result.
    if (!draft.canSubmit() || !m_setup.onSave)
        return;
    // The text goes out in its normalized form, while the editor keeps what was typed.
    m_setup.onSave(SharedMemoResult{draft.normalizedContent(), m_selected.spaceId, draft.dueOn(), draft.remindAt()});
}

}  // namespace orsel
