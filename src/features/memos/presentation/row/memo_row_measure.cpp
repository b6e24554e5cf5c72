/*
 * Turns a memo and its row shape into texts, sizes and rectangles, in two steps. measureMemoRow
 * does the work that is independent of width: it builds the metadata pieces, finds the moment the
 * result expires and takes the headline's width. layoutMemoRow then places the parts for a given
 * width and can be repeated on the same measure for another one. exactMemoRowMeasure sits between
 * them where an added-up headline width should give way to a shaped one. Fonts, text widths and
 * character advances live in function-local statics, so rows share them.
 */
#include "features/memos/presentation/row/memo_row_measure.h"

#include "core/calendar/date_utils.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/shared/memo_display_labels.h"
#include "features/memos/presentation/row/memo_row_style.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>

#include <cmath>
#include <map>
#include <optional>

namespace orsel {

namespace {

// Differences between DateTimes are taken in microseconds here, so the units are too.
constexpr std::int64_t kMinute = 60'000'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// The first moment at which the relative time of time reads differently than at now.
DateTime relativeLabelChange(const DateTime& time, const DateTime& now)
{
    // A time still ahead of now gives a negative value and takes the first branch, so its label
    // counts as good until one minute after that time.
    const std::int64_t elapsed = now.differenceInMicroseconds(time);
    std::int64_t unit = kDay;
    if (elapsed < kMinute)
        return time.addMicroseconds(kMinute);
    if (elapsed < kHour)
        unit = kMinute;
    else if (elapsed < kDay)
        unit = kHour;
    // Goes to the next full unit, strictly after now. At 150 seconds the unit is a minute and 150
    // / 60 gives 2, so the change comes 3 minutes after time; at exactly 2 minutes it is 3 minutes
    // as well.
    return time.addMicroseconds((elapsed / unit + 1) * unit);
}

DateTime nextLocalMidnight(const DateTime& now)
{
    const DateTime local = now.toLocal();
    // QDate carries the day over month and year ends: 31 December leads to 1 January.
    const QDate next = QDate(local.year(), local.month(), local.day()).addDays(1);
    return DateTime::local(next.year(), next.month(), next.day());
}

// Widths of the same few texts come back in every row ("나 · 방금", "오늘까지", "1/3 완료"):
// shaping each once keeps a long list cheap to measure.
QSize textSize(const QFont& font, const QString& text)
{
    struct Cache {
        QFont font;
        QFontMetricsF metrics;
        int height;
        QHash<QString, int> widths;
    };
    static std::vector<std::unique_ptr<Cache>> caches;
    Cache* cache = nullptr;
    // Widths are only comparable within one font, so each distinct font has its own entry with its
    // own metrics and width table.
    for (const auto& each : caches) {
        if (each->font == font) {
            cache = each.get();
            break;
        }
    }
    if (!cache) {
        caches.push_back(std::make_unique<Cache>(Cache{font, QFontMetricsF(font), QFontMetrics(font).height(), {}}));
        cache = caches.back().get();
    }
    auto found = cache->widths.constFind(text);
    if (found == cache->widths.constEnd()) {
        // Bounded: relative times and dates are few, but the author names of a big space are not.
        if (cache->widths.size() > 4096)
            cache->widths.clear();
        // Rounded up so that the whole-pixel box is not narrower than the text: 41.2 becomes 42.
        // found is assigned anew because clearing the table drops the iterators taken before.
        found = cache->widths.insert(text, qCeil(cache->metrics.horizontalAdvance(text)));
    }
    return QSize(*found, cache->height);
}

// The few fonts of the metadata, shared by every piece of every row.
const QFont& metadataFont(QFont::Weight weight, bool struck)
{
    // A std::map leaves its nodes in place when others are added, so the references handed out
    // stay valid. Changing this to a container that moves its elements would break that.
    static std::map<std::pair<int, bool>, QFont> fonts;
    auto found = fonts.find({weight, struck});
    if (found == fonts.end()) {
        QFont font = appFont(kMemoRowStyle.metadataSize, weight);
        font.setStrikeOut(struck);
        found = fonts.emplace(std::pair{int(weight), struck}, font).first;
    }
    return found->second;
}

// Measures the text with the very font the piece carries, so the size is right only while text and
// font stay as they are. withBell keeps its default here; a caller that sets it has to widen the
// size itself.
MemoRowPiece piece(MemoRowPiece::Kind kind, QString text, QRgb tone, QFont::Weight weight, bool struck)
{
    MemoRowPiece result;
    result.kind = kind;
    result.text = std::move(text);
    result.tone = tone;
    result.font = metadataFont(weight, struck);
    result.size = textSize(result.font, result.text);
    return result;
}

// Characters whose shaped width is their own advance, give or take the kerning of Latin pairs:
// Hangul syllables, CJK ideographs and kana, Latin, digits, punctuation and single emoji. Jamo,
// combining marks, joiners, variation selectors, emoji modifiers and flags, and scripts whose
// letters join, take the shaped path.
bool addsUp(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return true;
    // Upper bounds are exclusive, and the gaps matter as much as the ranges: the first range stops
    // at 0x300, where combining marks begin, and the second starts above the zero-width joiner at
    // 0x200D.
    if ((c >= 0xA0 && c < 0x300) || (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x2060) ||
        (c >= 0x2100 && c < 0x2C00) || (c >= 0x3000 && c < 0x3100) || (c >= 0x3130 && c < 0x3190) ||
        (c >= 0x4E00 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4) || (c >= 0xFF01 && c < 0xFF61))
        return true;
    // The gap from 0x1F3FB to 0x1F3FF leaves out the skin tone modifiers, which merge with the
    // emoji before them. Flag letters lie below 0x1F300 and are left out too.
    return (c >= 0x1F300 && c < 0x1F3FB) || (c >= 0x1F400 && c < 0x1FB00);
}

// The sum of the characters' own advances, or none when a character does not add up.
std::optional<qreal> addedUpWidth(const QString& text, const QFont& font)
{
    // The first call fixes the font, and the stored advances belong to it alone. A call with a
    // different font gets no sum, which sends the caller to shaping instead of mixing widths of
    // two fonts.
    static const QFont cachedFont = font;
    static const QFontMetricsF metrics(cachedFont);
    static QHash<char32_t, qreal> advances;
    if (font != cachedFont)
        return std::nullopt;
    qreal width = 0;
    // UTF-32 makes a surrogate pair one character, so an emoji is looked up whole and not as two
    // halves.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (!addsUp(c))
            return std::nullopt;
        auto found = advances.constFind(c);
        if (found == advances.constEnd())
            found = advances.insert(c, metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
        width += *found;
    }
    return width;
}

// Tabs count along with the real breaks, since a plain sum of advances says nothing reliable about
// either; such texts go to the full layout.
bool hasLineBreaks(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

int headlineHeight(const MemoRowMeasure& measure, int width)
{
    const MemoRowStyle& style = kMemoRowStyle;
    // Most headlines either fit one line with room to spare or are clearly too long for it; only
    // the rest (and texts with breaks) need the full layout the headline itself makes.
    if (!measure.headlineHasBreaks) {
        // For a width of 300, an added-up 280 has a margin of 13.2 and fits one line (280 <=
        // 286.8), while 320 has 14.8 and takes two (320 > 314.8). A sum of 290 falls between the
        // limits and is laid out in full. A shaped width needs only a margin of 1.
        const qreal margin = measure.headlineExact ? 1 : 2 + 0.04 * measure.headlineWidth;
        int lines = 0;
        if (measure.headlineWidth <= width - margin)
            lines = 1;
        else if (measure.headlineWidth > width + margin)
            lines = qMin(2, style.headlineMaxLines);
        // With size 15 and line height 1.3, one line is 19.5, rounded up to 20, and two lines are
        // 39.
        if (lines > 0)
            return static_cast<int>(std::ceil(lines * style.headlineSize * style.headlineLineHeight));
    }
    return MemoLinkText::heightFor(measure.memo->content(), memoHeadlineLook(measure.shape.done), width);
}

}  // namespace

// done changes the colour and the flag passed on, but not the font. That is why the headline can
// be measured with memoHeadlineLook(false) in either state.
MemoLinkText::Look memoHeadlineLook(bool done)
{
    const MemoRowStyle& style = kMemoRowStyle;
    return MemoLinkText::Look{appFont(style.headlineSize, QFont::Medium),
                              color(done ? style.muted : style.headline),
                              color(style.accent),
                              style.headlineLineHeight,
                              style.headlineMaxLines,
                              done,
                              true};
}

// The time window is half open: it includes measuredAt and excludes validUntil, the moment at
// which a label changes. A clock set back to before measuredAt also ends it, since a passed
// reminder could then lie ahead again.
bool MemoRowMeasure::holdsFor(const MemoPtr& other, const MemoRowShape& otherShape, const DateTime& now) const
{
    return memo == other && shape == otherShape && !now.isBefore(measuredAt) && now.isBefore(validUntil);
}

// Collects the pieces in their display order and lowers validUntil with each one whose look
// depends on the time. A new piece that depends on the time must do the same, or holdsFor would
// accept an outdated measure.
MemoRowMeasurePtr measureMemoRow(const MemoPtr& memo, const MemoRowShape& shape, const DateTime& now)
{
    const MemoRowStyle& style = kMemoRowStyle;
    auto measure = std::make_shared<MemoRowMeasure>();
    measure->memo = memo;
    measure->shape = shape;
    measure->measuredAt = now;
    // A done memo without a done time falls back to its creation time.
    const DateTime shownTime = shape.done && memo->doneAt() ? *memo->doneAt() : memo->createdAt();
    DateTime validUntil = relativeLabelChange(shownTime, now);

    const QString author = shape.isMine ? QStringLiteral("나") : memo->authorName();
    measure->pieces.append(piece(MemoRowPiece::Kind::authorTime,
                                 author + QStringLiteral(" · ") + relativeTimeLabel(shownTime, now), style.muted,
                                 QFont::Normal, false));
    if (const OptionalDateTime& dueOn = memo->dueOn()) {
        const DateTime today = dateOnly(now.toLocal());
        // Whole days are compared, so a memo due today is not overdue, whatever the hour.
        const bool overdue = dateOnly(*dueOn).isBefore(today);
        // An overdue date is struck through only while the memo is open; in a done row it is just
        // muted.
        measure->pieces.append(piece(MemoRowPiece::Kind::dueDate, dueDateLabel(*dueOn, now),
                                     shape.done || overdue ? style.muted : style.accent, QFont::DemiBold,
                                     overdue && !shape.done));
        // Due labels depend on the day, so the measure cannot outlive the local day even if the
        // relative time would still hold.
        validUntil = std::min(validUntil, nextLocalMidnight(now),
                              [](const DateTime& a, const DateTime& b) { return a.isBefore(b); });
    }
    if (const OptionalDateTime& remindAt = memo->remindAt()) {
        // A reminder due exactly now counts as passed, which agrees with validUntil being excluded
        // in holdsFor.
        const bool passed = !remindAt->isAfter(now);
        MemoRowPiece reminder =
            piece(MemoRowPiece::Kind::reminder, formatReminderTime(*remindAt),
                  shape.done || passed ? style.muted : style.accent, QFont::Medium, passed && !shape.done);
        reminder.withBell = true;
        // The bell stands before the text: a text of 40 by 16 gives 13 + 2 + 40 = 55 by 16.
        reminder.size =
            QSize(style.bellSide + style.bellGap + reminder.size.width(), qMax(style.bellSide, reminder.size.height()));
        measure->pieces.append(reminder);
        // Only a reminder still ahead can change its look, so a passed one sets no limit.
        if (!passed && remindAt->isBefore(validUntil))
            validUntil = *remindAt;
    }
    if (memo->hasItems()) {
        measure->pieces.append(
            piece(MemoRowPiece::Kind::checklist,
                  QStringLiteral("%1/%2 완료").arg(memo->completedItemCount()).arg(memo->checklistItems().size()),
                  shape.done ? style.muted : style.accent, QFont::Medium, false));
    }
    measure->validUntil = validUntil;

    measure->headlineHasBreaks = hasLineBreaks(memo->content());
    if (!measure->headlineHasBreaks) {
        // Shaping every headline of a long list would cost more than the rows on screen.
        const std::optional<qreal> addedUp = addedUpWidth(memo->content(), memoHeadlineLook(false).font);
        measure->headlineWidth = addedUp.value_or(0);
        // Exact means the sum was refused and the width is shaped below. With line breaks the
        // width stays 0 and is not read, because headlineHeight goes straight to the full layout.
        measure->headlineExact = !addedUp;
        if (!addedUp)
            measure->headlineWidth = QFontMetricsF(memoHeadlineLook(false).font).horizontalAdvance(memo->content());
    }
    return measure;
}

// Hands back the same pointer when there is nothing to refine: the width is already shaped, or
// breaks make it irrelevant.
MemoRowMeasurePtr exactMemoRowMeasure(const MemoRowMeasurePtr& measure)
{
    if (measure->headlineExact || measure->headlineHasBreaks)
        return measure;
    // A measure is shared as const, so the refined width goes into a copy and holders of the old
    // one see no change. The copy keeps its validity window.
    auto exact = std::make_shared<MemoRowMeasure>(*measure);
    exact->headlineWidth = QFontMetricsF(memoHeadlineLook(false).font).horizontalAdvance(measure->memo->content());
    exact->headlineExact = true;
    return exact;
}

// Works from the outside in: the leading column and the paddings fix the content, and photo and
// dot take their share before the text gets the rest. At width 420 the content starts at 45 and is
// 369 wide; a photo takes 76 and a dot 15, which leaves 278 for text.
MemoRowGeometry layoutMemoRow(const MemoRowMeasure& measure, int width)
{
    const MemoRowStyle& style = kMemoRowStyle;
    const MemoRowShape& shape = measure.shape;
    const bool photos = !measure.memo->attachments().isEmpty();
    const bool emphasised = shape.emphasis != MemoRowEmphasis::none;
    const int dotSide = qCeil(style.dotRadius * 2);
    const int padding = shape.compactRows ? style.compactVerticalPadding : style.verticalPadding;
    const int leadingHeight = shape.reorderable ? style.dragHandleHeight : style.checkboxBox;
    const int leadingWidth = shape.reorderable ? style.dragHandleWidth : style.checkboxBox;
    const int contentX = style.horizontalPadding + leadingWidth + style.contentGap;
    // Keeps at least one pixel, so a very narrow row does not pass a zero or negative width to the
    // text layout.
    const int contentWidth = qMax(1, width - contentX - style.horizontalPadding);
    const int textWidth = qMax(1, contentWidth - (photos ? style.photoGap + style.thumbnailSide : 0) -
                                      (emphasised ? style.dotGap + dotSide : 0));

    MemoRowGeometry geometry;
    const int headline = headlineHeight(measure, textWidth);
    // The pieces flow onto further lines when the width runs out, each line as high as its
    // highest piece.
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (const MemoRowPiece& each : measure.pieces) {
        // x > 0 lets a piece wider than the text start its line where it is, instead of leaving an
        // empty line above it. In 278 pixels, pieces of 100 and 90 share a line; a third of 80
        // would start at 206, end at 286 and so wraps.
        if (x > 0 && x + each.size.width() > textWidth) {
            x = 0;
            y += lineHeight + style.metadataLineSpacing;
            lineHeight = 0;
        }
        geometry.pieces.append(QRect(QPoint(x, y), each.size));
        x += each.size.width() + style.metadataSpacing;
        lineHeight = qMax(lineHeight, each.size.height());
    }
    const int metadata = y + lineHeight;
    int block = headline + style.headlineGap + metadata;
    // Beside a photo the text keeps the photo's height, unless a narrow row needs more.
    if (photos)
        block = qMax(style.photoBlockHeight, block);
    // A short text does not squeeze the checkbox or drag handle: the row is at least as high as
    // its leading part plus padding.
    const int inner = qMax(leadingHeight, block);

    geometry.height = 2 * padding + inner;
    // The drag handle is centred, while the checkbox stays at the top beside the first headline
    // line.
    const int leadingTop = shape.reorderable ? (inner - leadingHeight) / 2 : 0;
    geometry.leading = QRect(style.horizontalPadding, padding + leadingTop, leadingWidth, leadingHeight);
    geometry.content = QRect(contentX, padding, contentWidth, inner);
    geometry.headline = QRect(0, 0, textWidth, headline);
    // Metadata sits on the bottom edge, so spare height beside a photo opens between headline and
    // metadata.
    geometry.metadata = QRect(0, inner - metadata, textWidth, metadata);
    int trailing = textWidth;
    if (photos) {
        geometry.thumbnail = QRect(trailing + style.photoGap, (inner - style.thumbnailSide) / 2, style.thumbnailSide,
                                   style.thumbnailSide);
        // QRect::right() is the last pixel inside, so one more gives the outer edge. With text of
        // 278 the photo spans 288 to 353 and the dot starts at 362, ending exactly at the content
        // width of 369.
        trailing = geometry.thumbnail.right() + 1;
    }
    if (emphasised)
        geometry.dot = QRect(trailing + style.dotGap, (inner - dotSide) / 2, dotSide, dotSide);
    return geometry;
}

// Runs the full layout and keeps only its height, so the two cannot disagree.
int memoRowHeight(const MemoRowMeasure& measure, int width)
{
    return layoutMemoRow(measure, width).height;
}

}  // namespace orsel
