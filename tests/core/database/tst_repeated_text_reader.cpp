/*
 * Writes short lists of text values into a temporary SQLite table and checks that
 * RepeatedTextReader gives them back exactly as SqliteRow would. The data-driven test sends the
 * same rows through two differently built readers and compares both results with the inserted
 * list. The other test checks that a null read through text() raises DatabaseError instead of
 * yielding a string.
 */
#include "core/database/database_error.h"
#include "core/database/repeated_text_reader.h"
#include "core/database/sqlite_connection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orsel;

namespace {

// One text column a, in insertion order; a null value is a null cell.
std::unique_ptr<SqliteConnection> tableOf(const QTemporaryDir& folder, const QList<std::optional<QString>>& values)
{
    // The database file lies inside folder, so the caller declares the folder first: the
    // connection is then closed before the folder is removed.
    auto connection =
        SqliteConnection::open(folder.filePath(QStringLiteral("t.sqlite")), SqliteConnection::Mode::ReadWriteCreate);
    // An INTEGER PRIMARY KEY left out of the INSERT is numbered by SQLite, rising from 1 in this
    // new table, so ORDER BY n gives back the insertion order.
    connection->execute(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, a TEXT);"));
    for (const std::optional<QString>& value : values)
        connection->execute(QStringLiteral("INSERT INTO t (a) VALUES (?);"), {value ? SqlValue(*value) : SqlValue()});
    return connection;
}

}  // namespace

class TestRepeatedTextReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever the values and their order, a row reads as SqliteRow reads it.
    void readsWhatTheRowHolds_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("values");
        // Eight UTF-16 units repeated twelve times make 96; the third value of the row "long
        // values" differs from its neighbours only at the very end.
        const QString longText = QStringLiteral("긴 메모 내용 ").repeated(12);
        QTest::newRow("one space for every row") << QList<std::optional<QString>>{
            QStringLiteral("공간-1"), QStringLiteral("공간-1"), QStringLiteral("공간-1")};
        // Five different values pass before "a" returns, while "e" returns after one other value,
        // so both far and near repeats are read.
        QTest::newRow("more authors than it remembers") << QList<std::optional<QString>>{
            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
            QStringLiteral("e"), QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("b")};
        // An empty string and a null cell must stay distinct, also when one directly follows the
        // other.
        QTest::newRow("empty, emoji and nulls") << QList<std::optional<QString>>{
            QString(), QStringLiteral("😀"), std::nullopt, QString(), QStringLiteral("😀"), std::nullopt};
        QTest::newRow("long values") << QList<std::optional<QString>>{longText, longText,
                                                                      longText + QStringLiteral("!"), longText};
        // "[" begins like the "[]" before it, so comparing only the shorter length would wrongly
        // repeat "[]".
        QTest::newRow("a prefix of the value before")
            << QList<std::optional<QString>>{QStringLiteral("[]"), QStringLiteral("["), QStringLiteral("[]")};
    }

    void readsWhatTheRowHolds()
    {
        QFETCH(QList<std::optional<QString>>, values);
        QTemporaryDir folder;
        auto connection = tableOf(folder, values);
        // The two readers are given different numbers, 1 being the index of a and 0 that of n, yet
        // both are asked for column 1 and must give the same texts.
        RepeatedTextReader remembering({1});
        RepeatedTextReader other({0});
        QList<std::optional<QString>> read;
        QList<std::optional<QString>> readPlainly;
        connection->query(QStringLiteral("SELECT n, a FROM t ORDER BY n;"), {}, [&](const SqliteRow& row) {
            read << remembering.optionalText(row, 1);
            readPlainly << other.optionalText(row, 1);
            // A failed comparison here leaves just the lambda, so the lists are compared once more
            // after the query.
            QCOMPARE(read.back(), row.optionalText(1));
        });
        QCOMPARE(read, values);
        QCOMPARE(readPlainly, values);
    }

    void nullInARequiredColumnFails()
    {
        QTemporaryDir folder;
        auto connection = tableOf(folder, {QStringLiteral("a"), std::nullopt});
        RepeatedTextReader reader({1});
        int failures = 0;
        connection->query(QStringLiteral("SELECT n, a FROM t ORDER BY n;"), {}, [&](const SqliteRow& row) {
            try {
                // The null row comes right after "a": a reader that repeated its last text would
                // pass this comparison and leave failures at 0.
                QCOMPARE(reader.text(row, 1), QStringLiteral("a"));
            } catch (const DatabaseError&) {
                ++failures;
            }
        });
        QCOMPARE(failures, 1);
    }
};

QTEST_GUILESS_MAIN(TestRepeatedTextReader)
#include "tst_repeated_text_reader.moc"
