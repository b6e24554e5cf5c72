/*
 * Tests the profile editing page as a pushed route that answers with a draft when saved and with
 * nothing when cancelled. The fixture pushes the page over an empty first route and a small
 * coroutine stores the route's result, which tests poll for after acting on the inputs. Trimming,
 * the required name, length limits, keyboard flow and cancelling are each checked through that
 * result or the widgets.
 */
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/settings/edit_profile_page.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

struct ProfileFixture {
    QWidget window;
    RootStack* stack = new RootStack;
    // Turns null once the page is destroyed, so the widget lookups below are for the time before
    // it closes.
    QPointer<EditProfilePage> page;
    // Shared with the waiting coroutine, which the navigator's end may resume after the fixture.
    std::shared_ptr<std::optional<std::optional<QVariant>>> closed =
        std::make_shared<std::optional<std::optional<QVariant>>>();

    // The outer optional of closed is empty while the page is open and set once it closes; the
    // inner one then holds the result, or nothing when the page closed without an answer.
    ProfileFixture(const QString& fullName, const QString& nickname)
    {
        showAsFirstRoute(window, stack, new QWidget);
        page = new EditProfilePage(fullName, nickname);
        auto pending = stack->navigator()->push(page);
        // Captures nothing and takes both values as parameters, which live in the coroutine's
        // frame. Captures would belong to the lambda object, which is gone when the constructor
        // returns while the coroutine still waits.
        auto wait = [](std::shared_ptr<std::optional<std::optional<QVariant>>> into,
                       PendingResult<QVariant> result) -> QCoro::Task<> { *into = co_await result; };
        wait(closed, pending);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    [[nodiscard]] QLineEdit* fullName() const { return page->findChild<QLineEdit*>("profileFullNameInput"); }
    [[nodiscard]] QLineEdit* nickname() const { return page->findChild<QLineEdit*>("profileNicknameInput"); }
    [[nodiscard]] QAbstractButton* save() const { return page->findChild<QAbstractButton*>("saveProfile"); }
    // Empty both while the page is open and after a close without a result, so a test that expects
    // no draft must check closed first.
    [[nodiscard]] std::optional<ProfileDraft> draft() const
    {
        return *closed ? EditProfilePage::resultOf(**closed) : std::nullopt;
    }
};

}  // namespace

class TestEditProfilePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the function of the same name once for each row added here.
    void savingTrimsAndNeedsAName_data();
    void savingTrimsAndNeedsAName();
    void inputsStopAtTheirLimits();
    void keyboardMovesOnAndSaves();
    void cancelAnswersNothing();
};

void TestEditProfilePage::savingTrimsAndNeedsAName_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("savedNickname");
    QTest::newRow("trimmed") << "  김하나 "
                             << " 하나  " << true << "김하나"
                             << "하나";
    // A nickname of three spaces trims to nothing and still saves, because only the full name is
    // required.
    QTest::newRow("empty nickname") << "김하나"
                                    << "   " << true << "김하나"
                                    << "";
    // The name is judged after trimming, so spaces alone count as empty and block saving.
    QTest::newRow("name of spaces") << "   "
                                    << "하나" << false << ""
                                    << "";
    QTest::newRow("empty name") << ""
                                << "" << false << ""
                                << "";
    QTest::newRow("emoji") << "🙂 하나"
                           << "🐱" << true << "🙂 하나"
                           << "🐱";
}

void TestEditProfilePage::savingTrimsAndNeedsAName()
{
    QFETCH(QString, fullName);
    QFETCH(QString, nickname);
    QFETCH(bool, saves);
    QFETCH(QString, savedName);
    QFETCH(QString, savedNickname);
    // The starting name differs from every row's, so a saved name can only have come from the
    // input.
    ProfileFixture f(QStringLiteral("처음 이름"), QString());
    f.fullName()->setText(fullName);
    f.nickname()->setText(nickname);
    QCOMPARE(f.save()->isEnabled(), saves);
    // Called directly rather than through the button, so a refused row also shows that save()
    // itself rejects an empty name.
    f.page->save();
    if (!saves) {
        // A refusal gives no signal to wait for, so 20 ms pass before checking that nothing
        // closed. Depth 2 is the empty first route plus this page.
        QTest::qWait(20);
        QVERIFY(!*f.closed);
        QCOMPARE(f.stack->navigator()->depth(), 2);
        return;
    }
    QTRY_VERIFY(*f.closed);
    QVERIFY(f.draft());
    QCOMPARE(f.draft()->fullName, savedName);
    QCOMPARE(f.draft()->nickname, savedNickname);
}

void TestEditProfilePage::inputsStopAtTheirLimits()
{
    ProfileFixture f(QStringLiteral("김하나"), QStringLiteral("하나"));
    QCOMPARE(f.fullName()->text(), QStringLiteral("김하나"));
    QCOMPARE(f.nickname()->text(), QStringLiteral("하나"));
    // The page opens with the full name focused, ready for typing.
    QTRY_VERIFY(f.fullName()->hasFocus());
    f.fullName()->clear();
    // Typed as key events, one character over the limit: of 51 only 50 are kept and the counter
    // reads 50/50. The nickname does the same with 21 and 20.
    QTest::keyClicks(f.fullName(), QString(51, QLatin1Char('a')));
    QCOMPARE(f.fullName()->text(), QString(50, QLatin1Char('a')));
    // The counter's text is read as a property, so the test need not know its widget class.
    QCOMPARE(f.page->findChild<QWidget*>("profileFullNameCounter")->property("text").toString(),
             QStringLiteral("50/50"));
    f.nickname()->clear();
    QTest::keyClicks(f.nickname(), QString(21, QLatin1Char('b')));
    QCOMPARE(f.nickname()->text(), QString(20, QLatin1Char('b')));
    QCOMPARE(f.page->findChild<QWidget*>("profileNicknameCounter")->property("text").toString(),
             QStringLiteral("20/20"));
}

void TestEditProfilePage::keyboardMovesOnAndSaves()
{
    ProfileFixture f(QStringLiteral("김하나"), QString());
    QTRY_VERIFY(f.fullName()->hasFocus());
    QTest::keyClick(f.fullName(), Qt::Key_Return);
    // Return in the first field only moves the focus; in the second it saves.
    QVERIFY(f.nickname()->hasFocus());
    QVERIFY(!*f.closed);
    QTest::keyClicks(f.nickname(), QStringLiteral("hana"));
    QTest::keyClick(f.nickname(), Qt::Key_Return);
    QTRY_VERIFY(f.draft());
    QCOMPARE(f.draft()->nickname, QStringLiteral("hana"));
}

void TestEditProfilePage::cancelAnswersNothing()
{
    ProfileFixture f(QStringLiteral("김하나"), QString());
    auto* cancel = f.page->findChild<QAbstractButton*>("cancelEditProfile");
    QCOMPARE(cancel->toolTip(), QStringLiteral("취소"));
    cancel->click();
    // Waiting for the close comes first, since draft() would be empty on an open page too.
    QTRY_VERIFY(*f.closed);
    QVERIFY(!f.draft());
}

QTEST_MAIN(TestEditProfilePage)
#include "tst_edit_profile_page.moc"
