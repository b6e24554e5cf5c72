/*
 * Checks what prepareToolkit leaves behind in the application: Korean texts in the toolkit's own
 * widgets, an en_US default locale, and the brand icon and desktop name. initTestCase calls it
 * once before the other test functions, which then read that application-wide state. The language
 * check builds real widgets, collects their texts and looks for Hangul in each.
 */
#include "core/presentation/brand_artwork.h"
#include "main/toolkit_setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace orsel;

namespace {

// One precomposed syllable, U+AC00 to U+D7A3, is enough: "복사(C)" passes, while "Copy" and a lone
// jamo such as U+3131 do not.
bool hasHangul(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // A separator usually has no text and would fail the Hangul check.
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// The texts a person reads in a toolkit piece: a text box's context menu or the file dialog.
QStringList toolkitTexts(const QString& piece)
{
    if (piece == u"line edit") {
        QLineEdit edit(QStringLiteral("메모"));
        // The caller owns this menu. Being declared after the edit, it is destroyed first, before
        // the widget it belongs to.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        return menuTexts(menu.get());
    }
    if (piece == u"plain text edit") {
        QPlainTextEdit edit(QStringLiteral("메모"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        return menuTexts(menu.get());
    }
    QStringList texts;
    QFileDialog dialog;
    // A native dialog is drawn by the platform, so its labels could not be found as child widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    for (const QString& key :
         {QStringLiteral("lookInLabel"), QStringLiteral("fileNameLabel"), QStringLiteral("fileTypeLabel")}) {
        // A label that is not found adds a text such as "no lookInLabel", which has no Hangul and
        // so fails the test under its own name.
        auto* label = dialog.findChild<QLabel*>(key);
        texts.append(label ? label->text() : QStringLiteral("no ") + key);
    }
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // Without the button box only the three label texts remain, fewer than the five the test asks
    // for.
    for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>())
        texts.append(button->text());
    return texts;
}

}  // namespace

class TestToolkitSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void toolkitSpeaksKorean_data();
    void toolkitSpeaksKorean();
    void programFormatsInItsOwnLocale();
    void windowsCarryTheBrandIcon();
};

void TestToolkitSetup::initTestCase()
{
    prepareToolkit(*qApp);
}

void TestToolkitSetup::toolkitSpeaksKorean_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("line edit's context menu") << "line edit" << 5;
    QTest::newRow("text box's context menu") << "plain text edit" << 5;
    QTest::newRow("file dialog") << "file dialog" << 5;
}

void TestToolkitSetup::toolkitSpeaksKorean()
{
    QFETCH(QString, piece);
    QFETCH(int, atLeast);
    const QStringList texts = toolkitTexts(piece);
    // The minimum comes first because the loop below would pass on an empty list.
    QVERIFY2(texts.size() >= atLeast, qPrintable(texts.join(u'|')));
    for (const QString& text : texts)
        QVERIFY2(hasHangul(text), qPrintable(text));
}

void TestToolkitSetup::programFormatsInItsOwnLocale()
{
    QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
    QCOMPARE(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1,234.5"));
}

void TestToolkitSetup::windowsCarryTheBrandIcon()
{
    // This window sets no icon of its own, so windowIcon falls back to the application's.
    QWidget window;
    const QIcon icon = window.windowIcon();
    QVERIFY(!icon.isNull());
    for (int side : kBrandIconSides) {
        // The ratio 1.0 asks for exactly side by side pixels, whatever the scaling of the screen.
        const QImage shown = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown, brandImage(side).convertToFormat(QImage::Format_ARGB32));
    }
    // The desktop finds the entry, and with it the same icon, by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), kDesktopEntryName);
}

QTEST_MAIN(TestToolkitSetup)
#include "tst_toolkit_setup.moc"
