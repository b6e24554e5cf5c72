/*
 * Checks the look that the screens share: the palette, font and style sheet of the theme, the
 * embedded icon font, the tray icon, and the loading dots and page. Each slot builds what it needs
 * itself, so the tests share no state and can run alone. For the dots, loadingDots_data fills a
 * table and loadingDots runs once per row against a static function, with no widget or timer
 * involved. The expected values are fixed here, so a deliberate design change has to be made in
 * both places.
 */
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"
#include "core/presentation/widgets/orsel_bim_loading_page.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QRawFont>
#include <QTest>

#include <cmath>

using namespace orsel;

class TestAppTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void themeCarriesTheNamedColours();
    void iconFontIsEmbeddedWithEveryGlyphUsed();
    void trayIconIsAReadableIcoFile();
    void loadingDots_data();
    void loadingDots();
    void loadingPageShowsBrandMessageAndIndicator();
};

void TestAppTheme::themeCarriesTheNamedColours()
{
    const AppTheme theme = buildAppTheme();
    QCOMPARE(theme.palette.color(QPalette::Window), QColor(0xF7, 0xF8, 0xF8));
    QCOMPARE(theme.palette.color(QPalette::Text), color(colors::kOnSurface));
    // rgba() includes the alpha byte, so the opacity of the selection colour is compared along
    // with its red, green and blue.
    QCOMPARE(theme.palette.color(QPalette::Highlight).rgba(), colors::kSelection);
#ifdef Q_OS_WIN
    QCOMPARE(theme.font.family(), QStringLiteral("Malgun Gothic"));
#else
    QCOMPARE(theme.font.family(), QStringLiteral("Noto Sans CJK KR"));
    // The font must really carry Korean: the name alone would fall back silently.
    QVERIFY(QFontDatabase::families(QFontDatabase::Korean).contains(QStringLiteral("Noto Sans CJK KR")));
#endif
    // The match is on exact text in the #AARRGGBB form: the same colour written in upper case or
    // without the leading ff would fail.
    QVERIFY(themeStyleSheet().contains(QStringLiteral("#ff18a39d")));
    QVERIFY(themeStyleSheet().contains(QStringLiteral("border-radius: 10px")));
}

void TestAppTheme::iconFontIsEmbeddedWithEveryGlyphUsed()
{
    const QString family = materialIconFamily();
    QVERIFY(!family.isEmpty());
    QFile file(QStringLiteral(":/orsel/fonts/MaterialIcons-Regular.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Loading the bytes directly leaves out font fallback, so a glyph found here is in the
    // embedded file itself.
    const QRawFont raw(file.readAll(), 24);
    QVERIFY(raw.isValid());
    // The list is kept by hand: a new icon constant is tested only after it is entered here. A
    // failure prints the code point in hex.
    for (char32_t codePoint : {icons::kRemove,
                               icons::kCropSquare,
                               icons::kFilterNone,
                               icons::kClose,
                               icons::kPushPin,
                               icons::kOpenInFull,
                               icons::kCloseFullscreen,
                               icons::kCalendarToday,
                               icons::kEventBusy,
                               icons::kInfo,
                               icons::kDelete,
                               icons::kLock,
                               icons::kGroup,
                               icons::kSettings,
                               icons::kArrowDropDown,
                               icons::kCheck,
                               icons::kAddCircleOutline,
                               icons::kPersonOutline,
                               icons::kListBulleted,
                               icons::kCalendarMonth,
                               icons::kCheckCircleOutline})
        QVERIFY2(raw.supportsCharacter(static_cast<uint>(codePoint)), qPrintable(QString::number(codePoint, 16)));
}

void TestAppTheme::trayIconIsAReadableIcoFile()
{
    // QBuffer works on this array through a pointer, so the array has to outlive the buffer and
    // the reader.
    QByteArray bytes = trayIconAsset();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    QCOMPARE(reader.imageCount(), 3);
    const QImage first = reader.read();
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), QSize(16, 16));
    // The accent-coloured ground survives the round trip.
    const QImage large = brandImage(48);
    // QColor(QRgb) ignores alpha, so the sample at mid-width, three rows below the top, checks the
    // colour but not the opacity.
    QCOMPARE(QColor(large.pixel(24, 3)), color(colors::kPrimary));
}

void TestAppTheme::loadingDots_data()
{
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<qreal>("radiusFactor");
    QTest::addColumn<qreal>("x");
    // The expected values fit a wave (1 + sin(phase)) / 2 with each dot a further third of pi
    // behind. The left dot gets 0.5, hence opacity 0.4 + 0.6 * 0.5 = 0.7. The other two share one
    // value, about 0.067, because sin(pi / 3) equals sin(2 * pi / 3).
    const qreal low = (1 - std::sin(M_PI / 3)) / 2;
    QTest::newRow("left dot at rest") << QSizeF(30, 30) << 0 << 0.7 << 0.975 << 15 - 30 / 3.5;
    QTest::newRow("middle dot at rest") << QSizeF(30, 30) << 1 << 0.4 + 0.6 * low << 0.8 + 0.35 * low << 15.0;
    QTest::newRow("right dot at rest") << QSizeF(30, 30) << 2 << 0.4 + 0.6 * low << 0.8 + 0.35 * low << 15 + 30 / 3.5;
    // Spacing follows the width, 70 / 3.5 = 20, which puts the dot at x = 55; the radius follows
    // the shorter side, 20.
    QTest::newRow("wide box keeps spacing, radius from height")
        << QSizeF(70, 20) << 2 << 0.4 + 0.6 * low << 0.8 + 0.35 * low << 35 + 70 / 3.5;
}

void TestAppTheme::loadingDots()
{
    QFETCH(QSizeF, canvas);
    QFETCH(int, index);
    QFETCH(qreal, opacity);
    QFETCH(qreal, radiusFactor);
    QFETCH(qreal, x);
    const auto dot = OrselBimLoadingIndicator::dotAt(canvas, 0, index);
    QVERIFY(qAbs(dot.opacity - opacity) < 1e-9);
    const qreal shortest = qMin(canvas.width(), canvas.height());
    // For the left dot in a 30 by 30 box this is 30 / 10 * 0.975 = 2.925.
    QVERIFY(qAbs(dot.radius - shortest / 10 * radiusFactor) < 1e-9);
    QVERIFY(qAbs(dot.center.x() - x) < 1e-9);
    QCOMPARE(dot.center.y(), canvas.height() / 2);
}

void TestAppTheme::loadingPageShowsBrandMessageAndIndicator()
{
    // The page is not shown, so the sizes checked below must already hold after construction.
    OrselBimLoadingPage page;
    QCOMPARE(page.objectName(), QStringLiteral("orselBimLoadingPage"));
    QCOMPARE(page.message(), QStringLiteral("공간을 준비하고 있어요"));
    auto* indicator = page.findChild<OrselBimLoadingIndicator*>(QStringLiteral("orselBimLoadingIndicator"));
    QVERIFY(indicator);
    QCOMPARE(indicator->size(), QSize(30, 30));
    QCOMPARE(indicator->color(), color(colors::kPrimary));
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("orselBimLoadingBrand"))->size(), QSize(88, 88));
    QCOMPARE(page.findChild<QWidget*>(QStringLiteral("orselBimLoadingColumn"))->accessibleName(), page.message());
}

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
