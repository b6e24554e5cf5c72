/*
 * Checks that toast XML keeps its shape whatever text goes into it, and that the reader gives the
 * same text back. Each hostile text is written by toastXml, then examined by a plain XML reader
 * for structure and attributes, and by readToastXml for content. The last test feeds the reader
 * hand-written XML, so it does not depend on the writer.
 */
#include "core/platform/toast_content.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace orsel;

namespace {

// The element names of a toast in document order, or the reader's error.
QStringList elementsOf(const QString& xml)
{
    // An error also makes atEnd() true, so the loop ends on broken XML too, and hasError()
    // afterwards tells the two endings apart. The error replaces the names, so a failed comparison
    // prints the reason.
    QXmlStreamReader reader(xml);
    QStringList names;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            names << reader.name().toString();
    }
    if (reader.hasError())
        return {QStringLiteral("error: ") + reader.errorString()};
    return names;
}

}  // namespace

class TestToastContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostileTextsKeepTheToastsStructure_data();
    void hostileTextsKeepTheToastsStructure();
    void readsOnlyToasts();
};

void TestToastContent::hostileTextsKeepTheToastsStructure_data()
{
    QTest::addColumn<QString>("text");
    // Differs from the text just where XML 1.0 has no way to hold a character, not even as a
    // character reference.
    QTest::addColumn<QString>("readBack");

    QTest::newRow("korean and emoji") << QStringLiteral("우리 공간 🎉") << QStringLiteral("우리 공간 🎉");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("markup") << QStringLiteral("<b>bold</b>") << QStringLiteral("<b>bold</b>");
    QTest::newRow("closing the text early")
        << QStringLiteral("</text></binding><text>evil") << QStringLiteral("</text></binding><text>evil");
    QTest::newRow("entities") << QStringLiteral("&amp; & &lt; &#x41;") << QStringLiteral("&amp; & &lt; &#x41;");
    QTest::newRow("quotes") << QStringLiteral("\"x\" 'y' launch=\"z\"") << QStringLiteral("\"x\" 'y' launch=\"z\"");
    QTest::newRow("a control character is left out") << QStringLiteral("a\u0001b\u001fc") << QStringLiteral("abc");
    // The first half of an emoji's surrogate pair without its second half.
    QTest::newRow("a lone surrogate is left out")
        << (QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b")) << QStringLiteral("ab");
    QTest::newRow("non-characters are left out") << QStringLiteral("a\ufffeb\uffffc") << QStringLiteral("abc");
    // XML readers turn a bare line break or tab in an attribute into a space, and a bare "\r\n" in
    // text into "\n". The row passes for launch and both texts if these are written as character
    // references.
    QTest::newRow("line breaks and tabs") << QStringLiteral("a\nb\tc\r\nd") << QStringLiteral("a\nb\tc\r\nd");
    QTest::newRow("cdata end") << QStringLiteral("]]> <![CDATA[") << QStringLiteral("]]> <![CDATA[");
}

void TestToastContent::hostileTextsKeepTheToastsStructure()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);

    // The same text as title, body and launch argument at once.
    const QString xml = toastXml(ToastContent{text, text, text});

    // Text that escaped its element would add names to this list or turn it into an error.
    QCOMPARE(elementsOf(xml), (QStringList{QStringLiteral("toast"), QStringLiteral("visual"), QStringLiteral("binding"),
                                           QStringLiteral("text"), QStringLiteral("text")}));
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.attributes().value(QLatin1String("duration")).toString(), QStringLiteral("short"));
    QCOMPARE(reader.attributes().value(QLatin1String("launch")).toString(), readBack);
    const std::optional<ToastContent> content = readToastXml(xml);
    QVERIFY(content);
    QCOMPARE(*content, (ToastContent{readBack, readBack, readBack}));
}

void TestToastContent::readsOnlyToasts()
{
    // Refused in turn: XML that breaks off, well-formed XML with one text instead of two, and no
    // XML at all.
    QVERIFY(!readToastXml(QStringLiteral("<toast><visual>")));
    QVERIFY(!readToastXml(QStringLiteral("<toast launch=\"s\"><text>only one</text></toast>")));
    QVERIFY(!readToastXml(QString()));
    // The first text is the title and the second the body; a missing duration does not matter.
    QCOMPARE(readToastXml(QStringLiteral("<toast launch=\"s\"><visual><binding template=\"ToastGeneric\">"
                                         "<text>t</text><text>b</text></binding></visual></toast>")),
             (ToastContent{QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("s")}));
}

QTEST_GUILESS_MAIN(TestToastContent)
#include "tst_toast_content.moc"
