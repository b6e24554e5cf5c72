/*
 * Checks how memo text is cut into plain and link parts, and that a link part carries a usable
 * URL. The table test flattens the parser's result into marked strings, so that kind, text and
 * order are compared in one step. The last test looks at the URL itself, which the flattened form
 * leaves out.
 */
#include "features/memos/presentation/shared/memo_link_parser.h"

#include <QTest>

using namespace orsel;

namespace {

// "L:" marks a link part, "T:" a plain part.
QStringList describe(const QList<MemoLinkPart>& parts)
{
    QStringList result;
    // Only isLink() and the text go into the string, so a wrong URL inside a link part would not
    // show here.
    for (const MemoLinkPart& part : parts)
        result.append((part.isLink() ? QStringLiteral("L:") : QStringLiteral("T:")) + part.text);
    return result;
}

}  // namespace

class TestMemoLinkParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsTextIntoParts_data();
    void splitsTextIntoParts();
    void linkOpensTheCandidateAddress();
};

void TestMemoLinkParser::splitsTextIntoParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Empty text gives no parts at all, not one empty plain part.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no address") << QStringLiteral("장보기 목록 🛒") << QStringList{"T:장보기 목록 🛒"};
    QTest::newRow("sentence ending with address and full stop")
        << QStringLiteral("여기 보세요 https://example.com/a.")
        << QStringList{"T:여기 보세요 ", "L:https://example.com/a", "T:."};
    QTest::newRow("parentheses") << QStringLiteral("(https://example.com)")
                                 << QStringList{"T:(", "L:https://example.com", "T:)"};
    QTest::newRow("ellipsis question exclamation")
        << QStringLiteral("https://example.com…?!") << QStringList{"L:https://example.com", "T:…?!"};
    QTest::newRow("quotes and brackets") << QStringLiteral("\"http://a.kr/x]}'\"")
                                         << QStringList{"T:\"", "L:http://a.kr/x", "T:]}'\""};
    // A scheme with no host behind it is not a link, and the text stays in one piece instead of
    // being split at the failed candidate.
    QTest::newRow("scheme only") << QStringLiteral("https:// 끝") << QStringList{"T:https:// 끝"};
    QTest::newRow("empty host") << QStringLiteral("http:///path") << QStringList{"T:http:///path"};
    QTest::newRow("capitals") << QStringLiteral("HTTPS://EXAMPLE.COM") << QStringList{"L:HTTPS://EXAMPLE.COM"};
    QTest::newRow("other scheme") << QStringLiteral("ftp://example.com") << QStringList{"T:ftp://example.com"};
    // The space before the second address belongs to the plain part, so joining the parts gives
    // back the whole text.
    QTest::newRow("two addresses") << QStringLiteral("a http://x.kr b https://y.kr")
                                   << QStringList{"T:a ", "L:http://x.kr", "T: b ", "L:https://y.kr"};
    // Korean right after an address has no space to stop the address, so it stays part of the link.
    QTest::newRow("korean right after address")
        << QStringLiteral("https://naver.com에서 확인") << QStringList{"L:https://naver.com에서", "T: 확인"};
    QTest::newRow("korean after address and comma")
        << QStringLiteral("https://naver.com, 여기") << QStringList{"L:https://naver.com", "T:,", "T: 여기"};
}

void TestMemoLinkParser::splitsTextIntoParts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(parseMemoLinks(text)), expected);
}

void TestMemoLinkParser::linkOpensTheCandidateAddress()
{
    const QList<MemoLinkPart> parts = parseMemoLinks(QStringLiteral("주소: https://example.com/path?q=1."));
    // The count guards the at(1) calls below: lead text, link, and the full stop that was split
    // off.
    QCOMPARE(parts.size(), 3);
    QVERIFY(parts.at(1).url.has_value());
    QCOMPARE(parts.at(1).url->host(), QStringLiteral("example.com"));
    // Without the split, the full stop would end up in the query as "q=1.".
    QCOMPARE(parts.at(1).url->query(), QStringLiteral("q=1"));
}

QTEST_GUILESS_MAIN(TestMemoLinkParser)
#include "tst_memo_link_parser.moc"
