/*
 * Opens the month and year picker in a real window and works it as a user would, with wheel turns,
 * drags and button clicks. The scrolling tests follow a choice from the input event to the sheet's
 * year and month, and on to the date the picker's task returns after apply. The other checks look
 * at drawn pixels: the band over the chosen entries, and the cancel button's size and outline
 * beside apply. The window must be exposed and laid out before input is sent or pixels are read.
 */
#include "await_task.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/overlay_host.h"
#include "drawn_box_look.h"
#include "features/memos/presentation/month/month_calendar_style.h"
#include "features/memos/presentation/month/month_year_picker_sheet.h"

#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

using namespace orsel;
using namespace orsel::test;

namespace {

// These are object names, by which the tests find the two wheels among the overlay's children.
const QString kYearWheel = QStringLiteral("monthPickerYearWheel");
const QString kMonthWheel = QStringLiteral("monthPickerMonthWheel");

// The picker opened as the calendar opens it, over a window of the program's size.
struct Picker {
    QWidget window;
    OverlayHost* host = nullptr;
    QCoro::Task<std::optional<DateTime>> task;

    explicit Picker(const DateTime& initialMonth)
    {
        window.resize(420, 720);
        host = new OverlayHost(&window);
        window.show();
        // The window is already sized and shown when the picker opens, so the sheet is placed
        // against its final size. The task stays pending until the sheet is applied or dismissed.
        task = showMonthYearPicker(&window, initialMonth);
    }
    [[nodiscard]] MonthYearPickerSheet* sheet() const { return host->findChild<MonthYearPickerSheet*>(); }
    [[nodiscard]] QWidget* wheel(const QString& key) const { return host->findChild<QWidget*>(key); }
    // Moves the task out while awaiting it, so this can be called only once per picker.
    [[nodiscard]] std::optional<DateTime> apply()
    {
        QTest::mouseClick(host->findChild<QPushButton*>(QStringLiteral("applyMonthSelection")), Qt::LeftButton);
        return awaitTask(std::move(task));
    }
};

// Turns the mouse wheel over widget by angle eighths of a degree (120 is one notch; negative
// turns towards the user, which scrolls down).
void turnWheel(QWidget* widget, int angle)
{
    const QPointF centre = QRectF(widget->rect()).center();
    // The pixel delta is left empty, so a wheel has only the angle to go by, as with an ordinary
    // mouse.
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Drags from the middle of widget by dy pixels and lets go.
void drag(QWidget* widget, int dy)
{
    const QPoint from = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // Several moves make this a drag rather than a jump. Multiplying before dividing keeps the
    // steps even and the last one exact: dy 74 gives 18, 37, 55 and 74.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(widget, from + QPoint(0, dy * step / 4));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + QPoint(0, dy));
}

// Whether the image holds, inside rect, a pixel of text in about rgb.
bool drawsTextOf(const QImage& image, const QRect& rect, QRgb rgb)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const QColor want = color(rgb);
            if (qAbs(pixel.red() - want.red()) + qAbs(pixel.green() - want.green()) + qAbs(pixel.blue() - want.blue()) <
                40)
                return true;
        }
    }
    return false;
}

}  // namespace

class TestMonthYearPickerSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrollingChoosesTheEntryInTheBand_data();
    void scrollingChoosesTheEntryInTheBand();
    void bandMarksTheChosenEntryAfterScrolling();
    void cancelIsTheOutlinedEqualOfApply();
};

void TestMonthYearPickerSheet::scrollingChoosesTheEntryInTheBand_data()
{
    QTest::addColumn<DateTime>("initial");
    QTest::addColumn<QString>("wheel");
    // Wheel turns in eighths of a degree, or a drag in pixels when drag is set.
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("byDrag");
    QTest::addColumn<DateTime>("chosen");

    const DateTime march = DateTime::local(2026, 3, 1);
    // Three notches of 120 make 360. A negative angle scrolls down the list, towards later years.
    QTest::newRow("year wheel down three notches")
        << march << kYearWheel << QList<int>{-360} << false << DateTime::local(2029, 3, 1);
    QTest::newRow("year wheel up one notch at a time")
        << march << kYearWheel << QList<int>{120, 120} << false << DateTime::local(2024, 3, 1);
    // The parts add up to -120, so the remainder of a small turn has to be kept between events.
    QTest::newRow("small turns add up to one notch")
        << march << kMonthWheel << QList<int>{-40, -40, -30, -10} << false << DateTime::local(2026, 4, 1);
    // The sum is -30, less than a notch in either direction, so March stays chosen.
    QTest::newRow("turns below a notch choose nothing")
        << march << kMonthWheel << QList<int>{-60, 30} << false << march;
    // December is reached after nine notches; the other six must neither wrap round to January nor
    // change the year.
    QTest::newRow("month wheel past December stays there")
        << march << kMonthWheel << QList<int>{-120 * 15} << false << DateTime::local(2026, 12, 1);
    // An entry counts as 44 pixels here, so 88 pixels upwards pass two entries.
    QTest::newRow("drag up two entries brings later years")
        << march << kYearWheel << QList<int>{-2 * 44} << true << DateTime::local(2028, 3, 1);
    // 74 pixels are about 1.7 entries. The wheel settles on two, which leads from March back to
    // January.
    QTest::newRow("drag settles on the nearest entry")
        << march << kMonthWheel << QList<int>{44 + 30} << true << DateTime::local(2026, 1, 1);
    QTest::newRow("drag down past the first month stops at January")
        << DateTime::local(2026, 2, 1) << kMonthWheel << QList<int>{300} << true << DateTime::local(2026, 1, 1);
    // The year is first limited to 2100, and two more notches down cannot pass it. The month is
    // kept.
    QTest::newRow("2150 starts at 2100 and goes no later")
        << DateTime::local(2150, 6, 1) << kYearWheel << QList<int>{-240} << false << DateTime::local(2100, 6, 1);
    // The second drag starts from where the first one settled: one entry to 2027, then three more
    // to 2030.
    QTest::newRow("two drags add up") << march << kYearWheel << QList<int>{-44, -3 * 44} << true
                                      << DateTime::local(2030, 3, 1);
}

void TestMonthYearPickerSheet::scrollingChoosesTheEntryInTheBand()
{
    QFETCH(DateTime, initial);
    QFETCH(QString, wheel);
    QFETCH(QList<int>, moves);
    QFETCH(bool, byDrag);
    QFETCH(DateTime, chosen);
    Picker picker(initial);
    QVERIFY(QTest::qWaitForWindowExposed(&picker.window));
    QWidget* target = picker.wheel(wheel);
    QVERIFY(target);
    // Input is aimed at the middle of the wheel, so it needs its laid-out size first.
    QTRY_VERIFY(target->isVisible() && target->height() > 0);
    for (const int move : moves) {
        if (byDrag)
            drag(target, move);
        else
            turnWheel(target, move);
    }
    // Checking the sheet before applying separates a wrong scroll from a wrong result handed back
    // by the task.
    QCOMPARE(picker.sheet()->year(), chosen.year());
    QCOMPARE(picker.sheet()->month(), chosen.month());
    QCOMPARE(picker.apply(), std::optional<DateTime>(chosen));
}

void TestMonthYearPickerSheet::bandMarksTheChosenEntryAfterScrolling()
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    Picker picker(DateTime::local(2026, 3, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&picker.window));
    QWidget* years = picker.wheel(kYearWheel);
    QWidget* months = picker.wheel(kMonthWheel);
    // More than three entries must fit, so that the chosen one has a full neighbour above and
    // below for the colour checks.
    QTRY_VERIFY(years->isVisible() && years->height() > 3 * style.wheelItemHeight);
    // Five notches lead from 2026 to 2031, and a drag of three entries from March to June. Both
    // ways of scrolling thus end in the same drawing check.
    turnWheel(years, -5 * 120);
    drag(months, -3 * style.wheelItemHeight);
    QCOMPARE(picker.sheet()->year(), 2031);
    QCOMPARE(picker.sheet()->month(), 6);
    QTest::qWait(20);

    // The band runs across the middle of both wheels, one entry high, and holds the chosen
    // entries in their dark bold text; above and below it the sheet's white ground.
    const QImage shot = picker.window.grab().toImage();
    // The picture shows the whole window, so points inside a wheel must be mapped to window
    // coordinates before a pixel is read.
    const auto inSheet = [&](QWidget* wheel, const QPoint& point) { return wheel->mapTo(&picker.window, point); };
    const int middle = years->height() / 2;
    for (QWidget* wheel : {years, months}) {
        // Two columns lie close to the edges and one 40 pixels left of the centre, so a band that
        // stops short of the sides is noticed.
        for (const int x : {2, wheel->width() / 2 - 40, wheel->width() - 3}) {
            // The samples keep a few pixels away from the band's edges. With an entry height of 44
            // they lie 20 above and 19 below the middle for the band, and 25 above it for the
            // white ground.
            QCOMPARE(shot.pixelColor(inSheet(wheel, QPoint(x, middle - style.wheelItemHeight / 2 + 2))).name(),
                     color(style.wheelBand).name());
            QCOMPARE(shot.pixelColor(inSheet(wheel, QPoint(x, middle + style.wheelItemHeight / 2 - 3))).name(),
                     color(style.wheelBand).name());
            QCOMPARE(shot.pixelColor(inSheet(wheel, QPoint(x, middle - style.wheelItemHeight / 2 - 3))).name(),
                     QColor(Qt::white).name());
        }
        const QRect band(inSheet(wheel, QPoint(0, middle - style.wheelItemHeight / 2)),
                         QSize(wheel->width(), style.wheelItemHeight));
        // The whole band is searched, so the check does not depend on where the glyphs of a year
        // or month fall.
        QVERIFY(drawsTextOf(shot, band, style.wheelSelected));
        // The neighbours above and below are grey, not the chosen dark.
        QVERIFY(!drawsTextOf(shot, band.translated(0, style.wheelItemHeight), style.wheelSelected));
        QVERIFY(!drawsTextOf(shot, band.translated(0, -style.wheelItemHeight), style.wheelSelected));
    }
    QCOMPARE(picker.apply(), std::optional<DateTime>(DateTime::local(2031, 6, 1)));
}

void TestMonthYearPickerSheet::cancelIsTheOutlinedEqualOfApply()
{
    Picker picker(DateTime::local(2026, 3, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&picker.window));
    auto* cancel = picker.host->findChild<QPushButton*>(QStringLiteral("cancelMonthSelection"));
    auto* apply = picker.host->findChild<QPushButton*>(QStringLiteral("applyMonthSelection"));
    QVERIFY(cancel && apply);
    QTRY_VERIFY(apply->isVisible() && apply->height() > 0);
    QCOMPARE(cancel->size(), apply->size());
    // Like every "취소" beside a filled button: the sheet's ground inside a thin grey border.
    const QString white = color(colors::kWhite).name();
    // The first two values are filled in together and the height afterwards. %1 appears twice
    // because the corners must show the same white as the ground.
    QCOMPARE(drawnBoxLook(cancel), QStringLiteral("ground %1, edge %2, corner %1, height %3")
                                       .arg(white, color(colors::kOutlineVariant).name())
                                       .arg(apply->height()));
    // Closing the sheet without applying ends the task with an empty value, which the caller can
    // tell apart from a chosen month.
    picker.host->dismissTop();
    QVERIFY(!awaitTask(std::move(picker.task)));
}

QTEST_MAIN(TestMonthYearPickerSheet)
#include "tst_month_year_picker_sheet.moc"
