/*
 * Runs the build's install step for the desktop component into a temporary folder and checks what
 * lands there. The entry file is parsed into keys and values, which must agree with the names and
 * paths the program uses, and each installed icon is compared with brandImage of the same size.
 * The install has to succeed first, since the later checks read its files.
 */
#include "core/presentation/brand_artwork.h"
#include "main/toolkit_setup.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;

namespace {

// The keys of a desktop entry's main group.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    // An unreadable file gives an empty hash, so a missing entry shows up as a failed Type
    // comparison.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Tracks the current group, so that a Name or Exec in another group cannot replace the main
    // one.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        // Trimming drops the line end, and the split below is at the first equals sign only:
        // "Exec=a --x=1" gives the key Exec with the value "a --x=1".
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == u"[Desktop Entry]";
        else if (inMainGroup && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

}  // namespace

// Installs the desktop files of this build (the desktop entry and its icons, not the program) into
// a folder of its own, as a packager would with the build's install rules.
class TestDesktopEntryInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedEntryStartsTheProgramWithTheBrandIcon();
};

void TestDesktopEntryInstall::installedEntryStartsTheProgramWithTheBrandIcon()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    // Error output joins standard output, so the failure message below carries both.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ORSEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(ORSEL_BINARY_DIR), QStringLiteral("--prefix"),
                   prefix.path(), QStringLiteral("--component"), QStringLiteral("desktop")});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());

    // The program finds its entry by the name it gives the desktop.
    QCOMPARE(QStringLiteral(ORSEL_DESKTOP_ENTRY_NAME), kDesktopEntryName);
    const QHash<QString, QString> entry =
        desktopEntry(prefix.path() + QStringLiteral("/share/applications/") + kDesktopEntryName + QStringLiteral(".desktop"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("오르셀빔"));
    QCOMPARE(entry.value(QStringLiteral("Exec")),
             prefix.path() + QStringLiteral("/" ORSEL_INSTALL_PROGRAM_DIR "/orsel_bim"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), kDesktopEntryName);

    for (int side : kBrandIconSides) {
        const QString file = prefix.path() + QStringLiteral("/share/icons/hicolor/%1x%1/apps/").arg(side) +
                             kDesktopEntryName + QStringLiteral(".png");
        const QImage icon(file);
        QVERIFY2(!icon.isNull(), qPrintable(file));
        // Images in different pixel formats compare as unequal, so both sides are brought to one
        // format and only size and pixels decide.
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), brandImage(side).convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntryInstall)
#include "tst_desktop_entry_install.moc"
