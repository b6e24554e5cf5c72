#include "core/json/json.h"
#include "core/util/uuid.h"

#include <QRegularExpression>
#include <QTest>

using namespace orsel;

class TestJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsKeyOrderAndCompactForm()
    {
        Json payload = Json::object();
        payload["content"] = jsonText(QStringLiteral("장보기 🛒"));
        payload["created_at"] = "2026-03-07T00:05:09.000Z";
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

    void readersTolerateWrongTypes()
    {
        const Json row = Json::parse(R"({"id":"a","count":3,"ratio":1.5,"flag":true,"none":null})");
        QCOMPARE(jsonString(row, "id"), std::optional<QString>(QStringLiteral("a")));
        QVERIFY(!jsonString(row, "count"));
        QVERIFY(!jsonString(row, "missing"));
        QCOMPARE(jsonInteger(row, "count"), std::optional<qint64>(3));
        QVERIFY(!jsonInteger(row, "ratio"));
        QCOMPARE(jsonBool(row, "flag"), std::optional<bool>(true));
        QVERIFY(!jsonBool(row, "none"));
        QVERIFY(!jsonString(Json::array(), "id"));
    }

    void uuidIsLowerCaseVersion4()
    {
        static const QRegularExpression shape(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        const QString first = newUuidV4();
        QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
        QVERIFY(first != newUuidV4());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
