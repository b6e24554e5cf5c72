/*
 * Edits the text of one checklist item in an overlay dialog and hands the result back through a
 * coroutine. showMemoItemEditDialog gives a new dialog to the overlay host and waits, and the
 * dialog ends itself by calling OverlayHost::finish with an invalid variant or the trimmed text.
 * Every text change runs refresh, which updates m_canSave, the save button and the input's height
 * together, so button and Enter key follow the same rule.
 */
#include "features/memos/presentation/detail/memo_item_edit_dialog.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/detail/detail_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace orsel {

namespace {

// Counts laid-out lines rather than paragraphs, so one long wrapped paragraph can use up all four.
constexpr int kMaxInputLines = 4;

}  // namespace

MemoItemEditDialog::MemoItemEditDialog(const MemoItem& item, QWidget* parent) : QWidget(parent)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setObjectName(QStringLiteral("memoItemEditDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.dialogPadding, style.dialogPadding, style.dialogPadding,
                               style.dialogBottomPadding);
    layout->setSpacing(style.dialogSpacing);

    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setText(QStringLiteral("항목 수정"));
    title->setFont(appFont(style.dialogTitleSize, QFont::Bold));
    setTextColor(title, style.dialogTitle);
    layout->addWidget(title);

    m_input = new QPlainTextEdit(this);
    m_input->setObjectName(QStringLiteral("editMemoItemInput"));
    m_input->setPlaceholderText(QStringLiteral("항목을 입력하세요"));
    // Set before textChanged is connected: refresh uses m_save, which is not created until further
    // down.
    m_input->setPlainText(item.content);
    m_input->setFont(appFont(style.dialogInputSize));
    // Tab moves on to the buttons instead of putting a tab character into the item.
    m_input->setTabChangesFocus(true);
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; "
                                          "border-radius: %3px; padding: %4px %5px; }")
                               .arg(cssColor(style.inputGround))
                               .arg(cssColor(style.inputBorder))
                               .arg(style.dialogControlRadius)
                               .arg(style.dialogInputVerticalPadding)
                               .arg(style.dialogInputSidePadding));
    // The filter sees key presses before the editor does, which is what lets Enter save instead of
    // breaking the line.
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, &MemoItemEditDialog::refresh);
    layout->addWidget(m_input);
    // The overlay focuses the dialog itself once it is shown, after the dialog's own show handler;
    // through the proxy that focus lands in the input, whichever widget held it before.
    setFocusProxy(m_input);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(style.dialogButtonSpacing);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelMemoItemEdit"));
    cancel->setFixedHeight(style.dialogButtonHeight);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                         "border-radius: %3px; font-weight: 600; }")
                              .arg(cssColor(style.dialogTitle), cssColor(colors::kOutlineVariant))
                              .arg(style.dialogControlRadius));
    // The invalid variant stands for a cancel; showMemoItemEditDialog turns it into nullopt
    // because its type is not QString.
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    buttons->addWidget(cancel, 1);
    m_save = new QPushButton(QStringLiteral("저장"), this);
    m_save->setObjectName(QStringLiteral("saveMemoItemEdit"));
    m_save->setFixedHeight(style.dialogButtonHeight);
    m_save->setCursor(Qt::PointingHandCursor);
    // The first arg call fills %1 to %4 with the colours at once, and the radius then goes to %5,
    // the lowest number left, although it stands earlier in the text.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %5px; "
                                         "font-weight: 700; }"
                                         "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(cssColor(style.accent), cssColor(style.onAccent), cssColor(style.buttonDisabled),
                                   cssColor(style.buttonDisabledText))
                              .arg(style.dialogControlRadius));
    connect(m_save, &QPushButton::clicked, this, &MemoItemEditDialog::save);
    buttons->addWidget(m_save, 1);
    layout->addLayout(buttons);
    // No change signal has reached refresh yet, so this call sets the first button state and
    // height.
    refresh();
}

void MemoItemEditDialog::refresh()
{
    // Text made only of spaces and line breaks trims to nothing and cannot be saved.
    m_canSave = !m_input->toPlainText().trimmed().isEmpty();
    m_save->setEnabled(m_canSave);
    fitInput();
}

void MemoItemEditDialog::fitInput()
{
    // One to four lines tall, as the text needs; longer texts scroll inside.
    const QFontMetrics metrics(m_input->font());
    int lines = 0;
    // A block that is not laid out yet may report no lines and still counts as one. Two paragraphs
    // wrapped to 2 and 3 lines give 5, which the bound below cuts to 4.
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = qBound(1, lines, kMaxInputLines);
    // Frame, style-sheet padding and the document's own margin of 4, above and below.
    const int frame = 2 * (m_input->frameWidth() + kMemoDetailStyle.dialogInputVerticalPadding + 4);
    m_input->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void MemoItemEditDialog::save()
{
    // Trimmed and tested again here, so a blank text cannot finish the dialog whether the button
    // or the Enter key led here.
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    OverlayHost::finish(this, text);
}

bool MemoItemEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the number pad.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_canSave)
                save();
            // Swallowed even when nothing can be saved, so Enter on a blank text neither closes
            // the dialog nor adds a line.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MemoItemEditDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_input->setFocus(Qt::OtherFocusReason);
    m_input->moveCursor(QTextCursor::End);
    // Wrapping depends on the input's width, which the constructor could not know, so the height
    // is fitted again on show.
    fitInput();
}

QSize MemoItemEditDialog::sizeHint() const
{
    // Only the height follows the content; it grows as fitInput makes the input taller.
    return QSize(kMemoDetailStyle.dialogMaxWidth, layout()->sizeHint().height());
}

QCoro::Task<std::optional<QString>> showMemoItemEditDialog(QWidget* context, MemoItem item)
{
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host no dialog is created, and the caller sees the same result as for a
    // cancel.
    if (!host)
        co_return std::nullopt;
    const std::optional<QVariant> result = co_await host->showDialog(new MemoItemEditDialog(item));
    if (!result || result->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result->toString();
}

}  // namespace orsel
