/*
 * Exercises the JSON helpers and the UUID maker with fixed inputs. Texts are parsed and written
 * back to show that nothing is lost, malformed text must give no value, and nesting beyond
 * kMaxJsonDepth must be cut while the rest stays readable. The typed readers must answer a wrong
 * type or a missing key with an empty optional.
 */
#include "core/json/json.h"
#include "core/util/uuid.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace orsel;

namespace {

// Counts levels by recursion: a scalar is 0, an empty array 1 and [[1]] is 2. The recursion goes
// as deep as the value, so it is used on parsed values, whose depth is already limited.
int nestingOf(const Json& value)
{
    int deepest = 0;
    if (value.is_structured()) {
        for (const Json& element : value)
            deepest = std::max(deepest, nestingOf(element));
        return deepest + 1;
    }
    return 0;
}

// nested(2, "1") gives [[1]].
QByteArray nested(int depth, const QByteArray& inner)
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

}  // namespace

class TestJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The keys are not in alphabetical order, so a sorting object type would fail the text
    // comparison.
    void keepsKeyOrderAndCompactForm()
    {
        Json payload = Json::object();
        payload["content"] = jsonText(QStringLiteral("장보기 🛒"));
        payload["created_at"] = "2026-03-07T00:05:09.000Z";
        // A missing optional is written as null; the key itself stays in the object.
        payload["due_on"] = jsonNullable(std::nullopt);
        payload["attachments"] = Json::array();
        QCOMPARE(
            toJsonText(payload),
            QStringLiteral(
                R"({"content":"장보기 🛒","created_at":"2026-03-07T00:05:09.000Z","due_on":null,"attachments":[]})"));
        QCOMPARE(parseJson(toJsonText(payload)), std::optional<Json>(payload));
    }

    void malformedTextGivesNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("truncated") << QStringLiteral(R"({"id":)");
        QTest::newRow("korean prose") << QStringLiteral("메모");
    }

    void malformedTextGivesNone()
    {
        QFETCH(QString, text);
        QVERIFY(!parseJson(text).has_value());
    }

    void deepNestingIsCutAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("nesting");
        QTest::addColumn<QString>("id");
        // The outer object counts as the first level, so the result is exactly kMaxJsonDepth deep,
        // and the id beside the cut array must survive.
        QTest::newRow("item array 6,000 deep in a row")
            << QByteArray("{\"id\":\"메모-1\",\"items\":") + nested(6000, "1") + "}" << kMaxJsonDepth << "메모-1";
        // Each object holds the next one under x, and the outermost id is the one read back.
        QTest::newRow("objects 6,000 deep")
            << QByteArray("{\"id\":\"a\",\"x\":").repeated(3000) + "1" + QByteArray("}").repeated(3000) << kMaxJsonDepth
            << "a";
        // The emoji sits at the deepest level allowed; the empty id skips the id check, as the
        // root is an array.
        QTest::newRow("at the limit stays whole") << nested(kMaxJsonDepth, "\"😀\"") << kMaxJsonDepth << "";
        // The 9,000 brackets are characters of a string, so only the enclosing object counts.
        QTest::newRow("brackets inside text do not count")
            << QByteArray("{\"id\":\"") + QByteArray(9000, '[') + "\"}" << 1 << "";
    }

    void deepNestingIsCutAtTheLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, nesting);
        QFETCH(QString, id);
        const std::optional<Json> value = parseJson(text);
        QVERIFY(value);
        QCOMPARE(nestingOf(*value), nesting);
        if (!id.isEmpty())
            QCOMPARE(jsonString(*value, "id"), std::optional<QString>(id));
        // What was kept is plain JSON again: written and read without any loss.
        QCOMPARE(parseJson(toJsonBytes(*value)), value);
    }

    void readersTolerateWrongTypes()
    {
        const Json row = Json::parse(R"({"id":"a","count":3,"ratio":1.5,"flag":true,"none":null})");
        QCOMPARE(jsonString(row, "id"), std::optional<QString>(QStringLiteral("a")));
        QVERIFY(!jsonString(row, "count"));
        QVERIFY(!jsonString(row, "missing"));
        QCOMPARE(jsonInteger(row, "count"), std::optional<qint64>(3));
        // 1.5 is refused, not rounded to a whole number.
        QVERIFY(!jsonInteger(row, "ratio"));
        QCOMPARE(jsonBool(row, "flag"), std::optional<bool>(true));
        QVERIFY(!jsonBool(row, "none"));
        // Asking an array for a key gives none as well, without an exception.
        QVERIFY(!jsonString(Json::array(), "id"));
    }

    void uuidIsLowerCaseVersion4()
    {
        // The fixed 4 is the version digit, and 8, 9, a or b opening the fourth group carries the
        // variant bits.
        static const QRegularExpression shape(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        const QString first = newUuidV4();
        QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
        QVERIFY(first != newUuidV4());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
