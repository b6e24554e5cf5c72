/*
 * Collects a reason and optional details and closes its overlay with them as a draft. The
 * constructor builds the whole body before the first refresh, which needs the tiles, the counter
 * and the submit button. After that, choosing a reason or editing the text leads back to refresh,
 * while a change in the document's line count refits the input and tells the overlay's layout.
 * Submit hands the draft to the overlay, and showReportSheet, waiting on it, unpacks the draft for
 * the caller.
 */
#include "features/memos/presentation/sheets/report_sheet.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/sheets/report_details_input.h"
#include "features/memos/presentation/sheets/report_reason_tile.h"
#include "features/memos/presentation/sheets/report_sheet_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtMath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

namespace {

QLabel* textLabel(const QString& text, qreal size, QFont::Weight weight, QRgb rgba, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(appFont(size, weight));
    setTextColor(label, rgba);
    return label;
}

QString cancelButtonSheet(const ReportSheetStyle& style)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: "
                          "10px; font-weight: 600; }")
        .arg(cssColor(style.cancelText), cssColor(style.cancelBorder));
}

}  // namespace

int reportDetailsLineHeight(const QFont& font)
{
    // The input lays each line out at the font's fractional height, rounded up per line.
    const QFontMetricsF metrics(font);
    // A height of 16.4 with no leading gives 17. Negative leading, which some fonts report, is
    // taken as 0 so that it cannot shrink the line.
    return qCeil(metrics.height() + qMax<qreal>(0, metrics.leading()));
}

ReportSheet::ReportSheet(ReportSheetOptions options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window too low for the whole sheet scrolls it rather than cutting off the buttons.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so labels wrap and the hidden horizontal bar is not
    // missed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The child selectors stop at the body, so the tiles, input and buttons inside it keep their
    // own backgrounds.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_body = buildBody(options);
    // The body was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(m_body);
    layout->addWidget(scroll);
    // Sets the opening state: no tile selected, submit disabled and the counter at 0.
    refresh();
}

QWidget* ReportSheet::buildBody(const ReportSheetOptions& options)
{
    const ReportSheetStyle& style = kReportSheetStyle;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("reportSheetBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(style.paddingSide, style.paddingTop, style.paddingSide, style.paddingBottom);
    layout->setSpacing(0);

    QLabel* title = textLabel(options.title, style.titleSize, QFont::Bold, style.text, body);
    title->setObjectName(QStringLiteral("reportSheetTitle"));
    layout->addWidget(title);
    layout->addSpacing(style.promptGap);
    layout->addWidget(
        textLabel(QStringLiteral("신고 사유를 선택해주세요."), style.promptSize, QFont::Normal, style.muted, body));
    layout->addSpacing(style.reasonsGap);

    // Tiles are appended in the order of moderationReportReasons(), and refresh pairs the two
    // lists by index. Filtering or sorting one of them alone would mark the wrong tile.
    for (const ModerationReportReason reason : moderationReportReasons()) {
        auto* tile = new ReportReasonTile(moderationReportReasonLabel(reason), body);
        tile->setObjectName(QStringLiteral("reportReason-") + moderationReportReasonRpcValue(reason));
        connect(tile, &QAbstractButton::clicked, this, [this, reason] { selectReason(reason); });
        m_tiles.append(tile);
        // Spacing goes between tiles only, as the gap above the first has already been added.
        if (m_tiles.size() > 1)
            layout->addSpacing(style.tileSpacing);
        layout->addWidget(tile);
    }

    layout->addSpacing(style.detailsGap);
    layout->addWidget(buildDetails(body));
    layout->addSpacing(style.buttonsGap);
    layout->addWidget(buildButtons(body));
    return body;
}

QWidget* ReportSheet::buildDetails(QWidget* parent)
{
    const ReportSheetStyle& style = kReportSheetStyle;
    auto* details = new QWidget(parent);
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.detailsLabelGap);
    layout->addWidget(
        textLabel(QStringLiteral("추가 설명"), style.detailsLabelSize, QFont::DemiBold, style.text, details));

    m_details = new ReportDetailsInput(details);
    m_details->setObjectName(QStringLiteral("reportDetailsInput"));
    m_details->setPlaceholderText(QStringLiteral("필요한 내용을 적어주세요. (선택)"));
    m_details->setFont(appFont(style.detailsTextSize));
    // Tab moves on to the buttons instead of inserting a tab character.
    m_details->setTabChangesFocus(true);
    m_details->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Refresh uses the counter and the submit button, which are created later, so the text must
    // not be changed until the body is complete.
    connect(m_details, &QPlainTextEdit::textChanged, this, &ReportSheet::refresh);
    // The document's size also changes when a long line wraps, so the input grows without a line
    // break being typed.
    connect(m_details->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitDetailsHeight(); });
    layout->addWidget(m_details);
    // The theme's padding arrives with the overlay the sheet is shown in.
    m_details->installEventFilter(this);

    m_counter = textLabel(QString(), style.counterSize, QFont::Normal, style.muted, details);
    m_counter->setObjectName(QStringLiteral("reportDetailsCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    layout->addWidget(m_counter);
    fitDetailsHeight();
    return details;
}

QWidget* ReportSheet::buildButtons(QWidget* parent)
{
    const ReportSheetStyle& style = kReportSheetStyle;
    auto* buttons = new QWidget(parent);
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.buttonSpacing);

    auto* cancel = new QPushButton(QStringLiteral("취소"), buttons);
    cancel->setObjectName(QStringLiteral("cancelReport"));
    cancel->setFixedHeight(style.buttonHeight);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(cancelButtonSheet(style));
    // Finishes with an invalid QVariant, which cannot convert to a draft, so showReportSheet
    // answers nothing.
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    layout->addWidget(cancel, 1);

    m_submit = new QPushButton(QStringLiteral("신고"), buttons);
    m_submit->setObjectName(QStringLiteral("submitReport"));
    m_submit->setProperty("kind", QStringLiteral("filled"));
    m_submit->setFixedHeight(style.buttonHeight);
    m_submit->setCursor(Qt::PointingHandCursor);
    connect(m_submit, &QPushButton::clicked, this, &ReportSheet::submit);
    // Stretch 2 against cancel's 1: in a row 310 wide with a gap of 10, cancel gets 100 and submit
    // 200.
    layout->addWidget(m_submit, 2);
    return buttons;
}

void ReportSheet::selectReason(ModerationReportReason reason)
{
    m_selectedReason = reason;
    refresh();
}

void ReportSheet::submit()
{
    // Submit is public and can be called while the button is disabled, so the missing reason is
    // checked here too.
    const std::optional<ReportDraft> draft = reportDraftFor(m_selectedReason, m_details->toPlainText());
    if (!draft)
        return;
    // Listeners get the draft before the overlay is told to finish.
    Q_EMIT submitted(*draft);
    OverlayHost::finish(this, QVariant::fromValue(*draft));
}

// Asks the body, not the scroll area, whose own hint is capped and would come out too short for
// tall content.
QSize ReportSheet::sizeHint() const
{
    // The sheet takes the height of its content; the overlay caps it at the window's.
    return m_body->sizeHint();
}

bool ReportSheet::eventFilter(QObject* watched, QEvent* event)
{
    // A new style can change the padding that the height was worked out from. The event is only
    // observed and still goes on to the input.
    if (watched == m_details && event->type() == QEvent::StyleChange)
        fitDetailsHeight();
    return QWidget::eventFilter(watched, event);
}

// Sets the input's height to a whole number of lines plus its padding, border and document margin.
// It runs once while the sheet is built, then whenever the document's size or the style changes.
void ReportSheet::fitDetailsHeight()
{
    const ReportSheetStyle& style = kReportSheetStyle;
    // The padding and border come from the style sheet, known once the input is polished.
    m_details->ensurePolished();
    const QMargins margins = m_details->contentsMargins();
    // One pixel more: the input counts a line as shown only when it ends above its last pixel row.
    const int chrome = margins.top() + margins.bottom() + 2 * qCeil(m_details->document()->documentMargin()) + 1;
    // A plain text document reports its height in lines, not pixels. One line is shown as 3, four
    // as 4, and nine as 5 with the rest reached by scrolling.
    const int lines =
        qBound(style.detailsMinLines, qRound(m_details->document()->documentLayout()->documentSize().height()),
               style.detailsMaxLines);
    const int height = lines * reportDetailsLineHeight(m_details->font()) + chrome;
    // A fixed height is a minimum and a maximum that are equal. Stopping when both already match
    // keeps a resize from setting off another round of layout.
    if (m_details->minimumHeight() == height && m_details->maximumHeight() == height)
        return;
    m_details->setFixedHeight(height);
    // The body sits in a scroll area, which hides its growth from the sheet's surface.
    updateGeometry();
}

// Brings all that depends on the reason and the text up to date in one place. While no reason is
// chosen, the empty optional equals none of the reasons, so every tile is unselected.
void ReportSheet::refresh()
{
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setSelected(m_selectedReason == moderationReportReasons().at(i));
    m_submit->setEnabled(m_selectedReason.has_value());
    // Counts characters as the limit does, not UTF-16 units, so an emoji adds 1.
    m_counter->setText(
        QStringLiteral("%1/%2").arg(reportDetailsLength(m_details->toPlainText())).arg(kReportDetailsMaxLength));
}

QCoro::Task<std::optional<ReportDraft>> showReportSheet(QWidget* context, ReportSheetOptions options)
{
    OverlayHost* host = OverlayHost::of(context);
    if (!host)
        co_return std::nullopt;
    auto* sheet = new ReportSheet(std::move(options));
    // No height given: the sheet is as high as its content, up to the whole window.
    const OverlayHost::SheetHeight height{std::nullopt, 0};
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // Covers both ways of ending without a draft: no result at all, and the invalid value that
    // cancel sends.
    if (!result || !result->canConvert<ReportDraft>())
        co_return std::nullopt;
    co_return result->value<ReportDraft>();
}

}  // namespace orsel
