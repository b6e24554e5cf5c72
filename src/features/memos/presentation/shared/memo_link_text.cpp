/*
 * Lays out a memo text with its links, paints it and finds the link under the mouse. setText()
 * splits the text into parts, layOut() turns them into a Laid, and laidOut() keeps that result for
 * one width. Sizes, painting and hit tests all read it, so whatever changes the text or look must
 * reset m_laid. Painting and linkAt() share one grid of lines, lineSpacing apart. A link opens
 * when press and release fall on the same address.
 */
#include "features/memos/presentation/shared/memo_link_text.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_colors.h"
#include "features/memos/presentation/shared/memo_link_text_style.h"
#include "features/memos/presentation/shared/memo_parts_style.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace orsel {

// The text laid out for one width: the shown text (cut with an ellipsis when needed), its lines
// and where each link lies in it.
struct MemoLinkText::Laid {
    int width = -1;
    QString shown;
    bool cut = false;
    std::unique_ptr<QTextLayout> layout;
    // Positions count within shown, not the full text, so a link shortened by the cut has a
    // shorter range here.
    QList<QPair<QTextLayout::FormatRange, QUrl>> links;
    qreal lineSpacing = 0;
    int height = 0;
};

namespace {

// A line is the height factor times the font size; the font's own height
// (ascent and descent of the Korean face, far above its size) plays no part.
qreal lineSpacingOf(const MemoLinkText::Look& look)
{
    // pixelSize() is -1 for a font sized in points; QFontInfo then gives the resolved size. A 16
    // pixel font with factor 1.5 gives lines of 24.
    const qreal size = look.font.pixelSize() > 0 ? look.font.pixelSize() : QFontInfo(look.font).pixelSize();
    return size * look.lineHeight;
}

void layoutLines(QTextLayout& layout, qreal width)
{
    layout.beginLayout();
    // Each line needs its width before the next is created, since that decides where the next
    // begins. Vertical positions are left to paintEvent().
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
}

}  // namespace

MemoLinkText::MemoLinkText(MemoScreenServicesPtr services, Look look, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_look(std::move(look))
{
    // Without tracking, moves arrive only while a button is held and the cursor would not change
    // over a link.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Defined here because deleting a Laid needs its full type.
MemoLinkText::~MemoLinkText() = default;

void MemoLinkText::setText(const QString& text)
{
    if (text == m_text && !m_parts.isEmpty())
        return;
    m_text = text;
    // Single-line display: line breaks inside the headline read as spaces.
    m_parts = parseMemoLinks(text);
    m_laid.reset();
    updateGeometry();
    update();
}

void MemoLinkText::setLook(Look look)
{
    m_look = std::move(look);
    m_laid.reset();
    updateGeometry();
    update();
}

void MemoLinkText::setLinksActive(bool active)
{
    m_linksActive = active;
    if (!active)
        unsetCursor();
}

const MemoLinkText::Laid& MemoLinkText::laidOut(int width) const
{
    // Only the last width is kept, so asking for another one lays out again and ends the life of
    // the reference returned before.
    width = qMax(width, 1);
    if (!m_laid || m_laid->width != width)
        m_laid = layOut(m_parts, m_look, width);
    return *m_laid;
}

int MemoLinkText::heightFor(const QString& text, const Look& look, int width)
{
    // Uses the same layout as the widget, so the height agrees with its wrapping and line limit
    // without creating one.
    return layOut({MemoLinkPart{text, std::nullopt}}, look, qMax(width, 1))->height;
}

std::unique_ptr<MemoLinkText::Laid> MemoLinkText::layOut(const QList<MemoLinkPart>& parts, const Look& look, int width)
{
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->lineSpacing = lineSpacingOf(look);
    QString full;
    QList<QPair<int, int>> spans;
    QList<QUrl> urls;
    for (const MemoLinkPart& part : parts) {
        if (part.url) {
            // Recorded before the part is appended, when the size of full is still the link's
            // start.
            spans.append({static_cast<int>(full.size()), static_cast<int>(part.text.size())});
            urls.append(*part.url);
        }
        full += part.text;
    }
    // One character replaces one, so the recorded spans stay right; QTextLayout breaks a line at
    // the separator.
    full.replace(QLatin1Char('\n'), QChar::LineSeparator);

    // Runs again for each shortened candidate, and therefore rebuilds the link ranges from the
    // spans every time.
    auto build = [&](const QString& shown) {
        auto layout = std::make_unique<QTextLayout>(shown, look.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        laid->links.clear();
        for (int i = 0; i < spans.size(); ++i) {
            const int start = spans.at(i).first;
            // With 11 characters shown, a link of 20 starting at 8 keeps 3, and one starting at 11
            // gets length 0 and is dropped.
            const int length = qMin(spans.at(i).second, static_cast<int>(shown.size()) - start);
            if (length <= 0)
                continue;
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = length;
            range.format.setForeground(look.linkColor);
            range.format.setFontUnderline(true);
            range.format.setUnderlineColor(look.linkColor);
            formats.append(range);
            laid->links.append({range, urls.at(i)});
        }
        layout->setFormats(formats);
        layoutLines(*layout, width);
        return layout;
    };

    laid->shown = full;
    laid->layout = build(full);
    // A maxLines of 0 sets no limit.
    if (look.maxLines > 0 && laid->layout->lineCount() > look.maxLines) {
        laid->cut = true;
        const QTextLine last = laid->layout->lineAt(look.maxLines - 1);
        // Starts from the text that fills the allowed lines. The added ellipsis may push it onto
        // one more line, so characters are dropped one by one until the first candidate fits.
        int keep = last.textStart() + last.textLength();
        while (keep > 0) {
            const QString candidate = full.left(keep).trimmed() + QChar(0x2026);
            auto layout = build(candidate);
            if (layout->lineCount() <= look.maxLines) {
                laid->shown = candidate;
                laid->layout = std::move(layout);
                break;
            }
            --keep;
        }
    }
    // Empty text still takes the height of one line. Rounding up keeps the last line whole: 3
    // lines of 22.5 give 68.
    const int lines = qMax(1, laid->layout->lineCount());
    laid->height = static_cast<int>(std::ceil(lines * laid->lineSpacing));
    return laid;
}

int MemoLinkText::visibleLineCount() const
{
    return laidOut(width()).layout->lineCount();
}

bool MemoLinkText::isFaded() const
{
    const Laid& laid = laidOut(width());
    // A text on several lines fades even when nothing was cut.
    return m_look.fade && (laid.cut || laid.layout->lineCount() > 1);
}

int MemoLinkText::heightForWidth(int width) const
{
    return laidOut(width).height;
}

QSize MemoLinkText::sizeHint() const
{
    const int hint = kMemoPartsStyle.textHintWidth;
    // The height depends on the width, so the real width is used once there is one.
    return QSize(hint, heightForWidth(width() > 0 ? width() : hint));
}

QSize MemoLinkText::minimumSizeHint() const
{
    const int least = kMemoPartsStyle.textMinimumWidth;
    return QSize(least, static_cast<int>(std::ceil(laidOut(qMax(width(), least)).lineSpacing)));
}

void MemoLinkText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Tells the parent layout to ask again, as the new width may wrap into another number of
    // lines.
    updateGeometry();
}

void MemoLinkText::paintEvent(QPaintEvent*)
{
    const Laid& laid = laidOut(width());
    const qreal ratio = devicePixelRatioF();
    // Drawn apart from the widget because the fade erases by alpha and would otherwise also erase
    // what lies behind the text. The canvas is sized in physical pixels to stay sharp on scaled
    // screens.
    QImage canvas(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(m_look.color);
        QFont font = m_look.font;
        font.setStrikeOut(m_look.struckThrough);
        painter.setFont(font);
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            QTextLine line = laid.layout->lineAt(i);
            // Centres the font's own line height in its slot: with a spacing of 24 and a height of
            // 30, the first line starts at -3.
            const qreal top = i * laid.lineSpacing + (laid.lineSpacing - line.height()) / 2;
            line.setPosition(QPointF(0, top));
        }
        laid.layout->draw(&painter, QPointF(0, 0));
        if (m_look.struckThrough) {
            painter.setPen(QPen(m_look.color, 1));
            for (int i = 0; i < laid.layout->lineCount(); ++i) {
                const QTextLine line = laid.layout->lineAt(i);
                // Measured down from the top of the line; a factor of 1 would put the stroke on
                // the baseline, a smaller one above it.
                const qreal y = line.position().y() + line.ascent() * kMemoPartsStyle.strikeThroughRise;
                painter.drawLine(QPointF(0, y), QPointF(line.naturalTextWidth(), y));
            }
        }
        if (isFaded()) {
            QLinearGradient gradient(0, 0, 0, height());
            const QColor opaque = color(kMemoLinkTextStyle.fadeMask);
            QColor faded = opaque;
            faded.setAlpha(kMemoLinkTextStyle.fadeEndAlpha);
            gradient.setColorAt(0, opaque);
            gradient.setColorAt(kMemoLinkTextStyle.fadeStart, opaque);
            gradient.setColorAt(1, faded);
            // Multiplies the canvas by the gradient's alpha, so only the alpha of the mask colour
            // counts, not its hue.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(rect(), gradient);
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, canvas);
}

std::optional<QUrl> MemoLinkText::linkAt(QPoint position) const
{
    const Laid& laid = laidOut(width());
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        const qreal top = i * laid.lineSpacing;
        // The lower edge belongs to the next line, so no position falls in two lines.
        if (position.y() < top || position.y() >= top + laid.lineSpacing)
            continue;
        // xToCursor() would otherwise settle on the line's last character, and the blank space
        // after a closing link would act as the link.
        if (position.x() > line.naturalTextWidth())
            return std::nullopt;
        const int cursor = line.xToCursor(position.x(), QTextLine::CursorOnCharacter);
        for (const auto& link : laid.links) {
            if (cursor >= link.first.start && cursor < link.first.start + link.first.length)
                return link.second;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void MemoLinkText::mousePressEvent(QMouseEvent* event)
{
    m_pressedLink.reset();
    if (m_linksActive && event->button() == Qt::LeftButton) {
        m_pressedLink = linkAt(event->position().toPoint());
        if (m_pressedLink) {
            event->accept();
            return;
        }
    }
    // Ignored so that a press outside a link reaches the parent widget.
    event->ignore();
}

void MemoLinkText::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QUrl> pressed = std::exchange(m_pressedLink, std::nullopt);
    // Releasing elsewhere cancels. Addresses are compared, so another piece of the same wrapped
    // link still counts.
    if (pressed && m_linksActive && linkAt(event->position().toPoint()) == pressed) {
        event->accept();
        Q_EMIT linkActivated(*pressed);
        startWithoutWaiting(openMemoLink(this, m_services, *pressed), QStringLiteral("Failed to open memo URL: "));
        return;
    }
    event->ignore();
}

void MemoLinkText::mouseMoveEvent(QMouseEvent* event)
{
    if (m_linksActive && linkAt(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // The parent still gets the move, whichever cursor was set.
    event->ignore();
}

}  // namespace orsel
