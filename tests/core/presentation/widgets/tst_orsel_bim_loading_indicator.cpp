#include "core/presentation/animation_policy.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"

#include <QTest>

using namespace orsel;

// The loading mark moves only while the platform lets the application animate; otherwise it
// stays on its first frame.
class TestOrselBimLoadingIndicator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void wavesOnlyWhileAnimationsAreOn_data();
    void wavesOnlyWhileAnimationsAreOn();
};

void TestOrselBimLoadingIndicator::cleanup()
{
    overrideAnimationsEnabled(true);
}

void TestOrselBimLoadingIndicator::wavesOnlyWhileAnimationsAreOn_data()
{
    QTest::addColumn<bool>("animations");
    QTest::newRow("animations on") << true;
    QTest::newRow("animations off") << false;
}

void TestOrselBimLoadingIndicator::wavesOnlyWhileAnimationsAreOn()
{
    QFETCH(bool, animations);
    overrideAnimationsEnabled(animations);
    OrselBimLoadingIndicator indicator(Qt::black, 40);
    indicator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&indicator));
    if (animations) {
        QTRY_VERIFY_WITH_TIMEOUT(indicator.animationValue() > 0, 10000);
        return;
    }
    // Long enough for several frames of the wave, were it running.
    QTest::qWait(200);
    QCOMPARE(indicator.animationValue(), 0.0);
}

QTEST_MAIN(TestOrselBimLoadingIndicator)
#include "tst_orsel_bim_loading_indicator.moc"
