/*
 * Checks how a page path is joined to the configured service address and when the opener refuses
 * to launch. Each data row gives a base address and the address expected in the fake browser,
 * where an empty expectation means a refusal. A separate test covers a browser that itself says
 * no.
 */
#include "await_task.h"
#include "core/platform/fake_platform.h"
#include "core/platform/service_page_opener.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

class TestServicePageOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnlyUnderASecureAddress_data();
    void opensOnlyUnderASecureAddress();
    void reportsARefusingBrowser();
};

void TestServicePageOpener::opensOnlyUnderASecureAddress_data()
{
    QTest::addColumn<QString>("serviceWebUrl");
    QTest::addColumn<QString>("opened");
    QTest::newRow("origin") << "https://service.example"
                            << "https://service.example/terms";
    // The slash that ends the folder and the one that starts "/terms" must become one: "/help/"
    // gives "/help/terms".
    QTest::newRow("folder with a slash") << "https://service.example/help/"
                                         << "https://service.example/help/terms";
    // With the query kept, the page name would not end up in the path: "/a?x=1#top" has to become
    // "/a" before "/terms" is added.
    QTest::newRow("query and fragment dropped") << "https://service.example/a?x=1#top"
                                                << "https://service.example/a/terms";
    QTest::newRow("Korean host") << "https://오르셀빔.한국"
                                 << "https://오르셀빔.한국/terms";
    QTest::newRow("plain http") << "http://service.example"
                                << "";
    QTest::newRow("not configured") << ""
                                    << "";
    QTest::newRow("file address") << "file:///etc"
                                  << "";
}

void TestServicePageOpener::opensOnlyUnderASecureAddress()
{
    QFETCH(QString, serviceWebUrl);
    QFETCH(QString, opened);
    FakeUrlLauncher browser;
    const ServicePageOpener opener(&browser, QUrl(serviceWebUrl));
    const bool launched = awaitTask(opener.open(QStringLiteral("/terms")));
    // A refusal must show twice: the task answers false and the browser was never asked.
    QCOMPARE(launched, !opened.isEmpty());
    QCOMPARE(browser.launched.isEmpty(), opened.isEmpty());
    if (!opened.isEmpty())
        QCOMPARE(browser.launched.first(), QUrl(opened));
}

void TestServicePageOpener::reportsARefusingBrowser()
{
    FakeUrlLauncher browser;
    browser.succeed = false;
    const ServicePageOpener opener(&browser, QUrl(QStringLiteral("https://service.example")));
    QVERIFY(!awaitTask(opener.open(QStringLiteral("/privacy"))));
    // One recorded launch tells this false from a refused address, which leaves the list empty.
    QCOMPARE(browser.launched.size(), 1);
}

QTEST_GUILESS_MAIN(TestServicePageOpener)
#include "tst_service_page_opener.moc"
