// Every compile-time setting of the program's configuration (the cache variables and options of
// the configuration area) is named in the README's "Configuration" section, so that a person
// building the program can find how each build is made.

#include "app/source_tree.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using orsel::test::sourceTreeFile;

namespace {

QString readSourceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class TestReadmeConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesEverySetting_data();
    void namesEverySetting();
};

void TestReadmeConfiguration::namesEverySetting_data()
{
    QTest::addColumn<QString>("setting");
    const QString settings = readSourceFile(sourceTreeFile(QStringLiteral("cmake/OrselConfig.cmake")));
    const QString options = readSourceFile(sourceTreeFile(QStringLiteral("src/core/config/area.cmake")));
    const QRegularExpression cacheVariable(QStringLiteral(R"(^\s*set\((\w+)\s[^\n]*\bCACHE\b)"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpression option(QStringLiteral(R"(^\s*option\((\w+))"), QRegularExpression::MultilineOption);
    int rows = 0;
    for (const auto& match : cacheVariable.globalMatch(settings)) {
        QTest::newRow(qPrintable(match.captured(1))) << match.captured(1);
        ++rows;
    }
    for (const auto& match : option.globalMatch(options)) {
        QTest::newRow(qPrintable(match.captured(1))) << match.captured(1);
        ++rows;
    }
    // A row that fails when the configuration's CMake files are not found or name nothing.
    if (rows == 0)
        QTest::newRow("no settings found") << QString();
}

void TestReadmeConfiguration::namesEverySetting()
{
    QFETCH(QString, setting);
    QVERIFY2(!setting.isEmpty(), "the configuration's CMake files are not found or name no setting");
    const QString readme = readSourceFile(sourceTreeFile(QStringLiteral("README.md")));
    const qsizetype start = readme.indexOf(QStringLiteral("\n## Configuration\n"));
    QVERIFY2(start >= 0, "the README has no Configuration section");
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = readme.mid(start, end < 0 ? -1 : end - start);
    QVERIFY2(section.contains(QLatin1Char('`') + setting + QLatin1Char('`')),
             qPrintable(setting + QStringLiteral(" is not named in the README's Configuration section")));
}

QTEST_GUILESS_MAIN(TestReadmeConfiguration)
#include "tst_readme_configuration.moc"
