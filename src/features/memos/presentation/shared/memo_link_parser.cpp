/*
 * Cuts a text at each match of a web address pattern, trims closing punctuation from the match and
 * checks the rest with QUrl before making it a link. Nothing is lost or changed: the texts of the
 * parts, joined in order, give the input back.
 */
#include "features/memos/presentation/shared/memo_link_parser.h"

#include <QRegularExpression>

namespace orsel {

namespace {

const QRegularExpression& webUrlPattern()
{
    // Compiled once and reused. Parentheses end a match, so an address written inside them leaves
    // the closing one out, but an address containing one is cut there.
    static const QRegularExpression pattern(QStringLiteral("https?://[^\\s<>()]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isTrailingPunctuation(QChar c)
{
    static const QString kTrailing = QStringLiteral(".,!?;:'\"\u2026]}");
    return kTrailing.contains(c);
}

std::optional<QUrl> webUrl(const QString& candidate)
{
    const QUrl url(candidate, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // A scheme followed only by slashes and dots matches the pattern but has no host, so it stays
    // plain text.
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

void appendPlain(QList<MemoLinkPart>& parts, const QString& text)
{
    if (!text.isEmpty())
        parts.append(MemoLinkPart{text, std::nullopt});
}

}  // namespace

QList<MemoLinkPart> parseMemoLinks(const QString& text)
{
    QList<MemoLinkPart> parts;
    qsizetype previousEnd = 0;
    auto matches = webUrlPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendPlain(parts, text.mid(previousEnd, match.capturedStart() - previousEnd));
        QString candidate = match.captured();
        qsizetype keep = candidate.size();
        // Trims repeatedly, so an address followed by "?!" loses both marks.
        while (keep > 0 && isTrailingPunctuation(candidate.at(keep - 1)))
            --keep;
        const QString trailing = candidate.mid(keep);
        candidate.truncate(keep);
        if (const std::optional<QUrl> url = webUrl(candidate))
            parts.append(MemoLinkPart{candidate, url});
        else
            appendPlain(parts, candidate);
        appendPlain(parts, trailing);
        // The end of the whole match, not of the trimmed address, because the trailing marks were
        // just appended.
        previousEnd = match.capturedEnd();
    }
    appendPlain(parts, text.mid(previousEnd));
    return parts;
}

}  // namespace orsel
