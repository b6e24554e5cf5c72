/*
 * Drives the terms gate through a real window and root stack while a fake repository decides
 * whether the terms are already accepted, when its answers arrive and which calls fail. Whatever
 * should affect the first check is set on the fixture's repository before start() builds the gate.
 * The tests then find widgets by object name, click them, and poll for the pages that depend on an
 * answer.
 */
#include "core/platform/fake_platform.h"
#include "core/platform/service_page_opener.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "core/presentation/widgets/busy_button.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/moderation/domain/moderation_failure.h"
#include "features/moderation/fake_moderation_repository.h"
#include "features/moderation/presentation/service_terms_acceptance_page.h"
#include "features/moderation/presentation/terms_acceptance_gate.h"

#include <QAbstractButton>
#include <QLabel>
#include "patient_try.h"

#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using namespace orsel::test;

namespace {

// The window, the browser and the repository are members, so they outlive the gate, which the
// destructor body deletes together with the stack.
struct GateFixture {
    std::shared_ptr<FakeModerationRepository> repository = std::make_shared<FakeModerationRepository>();
    FakeUrlLauncher browser;
    QWidget window;
    RootStack* stack = nullptr;
    QPointer<TermsAcceptanceGate> gate;
    // The controller handed to the builder; a QPointer, so it turns null if the controller is
    // deleted.
    QPointer<ModerationController> builtWith;

    // Call this once, after the repository is configured.
    void start()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new RootStack(&window);
        layout->addWidget(stack);
        // The plain widget stands in for the app behind the gate: finding "spaces" means the user
        // was let through.
        gate = new TermsAcceptanceGate(
            repository,
            [this](ModerationController& controller, QWidget* parent) {
                builtWith = &controller;
                auto* spaces = new QWidget(parent);
                spaces->setObjectName(QStringLiteral("spaces"));
                return spaces;
            },
            ServicePageOpener(&browser, QUrl(QStringLiteral("https://service.example"))));
        stack->navigator()->setFirstRoute(gate);
        window.resize(420, 760);
        window.show();
    }
    // Deletes the stack before any member goes. Left to the window, it would die after the
    // QPointers above were destroyed. Without start() the pointer is null and nothing happens.
    ~GateFixture() { delete stack; }

    // Returns null when there is no such descendant, but also finds hidden widgets, hence the
    // separate isVisible() checks.
    template <typename T = QWidget> T* find(const QString& key) const { return window.findChild<T*>(key); }
};

}  // namespace

class TestTermsAcceptanceGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acceptedTermsGoStraightToTheSpaces();
    void buttonWaitsForTheConsentAndTheAcceptance();
    void failedAcceptanceKeepsTheConsentForAnotherTry();
    void failedCheckShowsTheErrorText();
    void rowsOpenTheServicePages();
    void removalDisposesTheControllerAfterTheSpaces();
};

void TestTermsAcceptanceGate::acceptedTermsGoStraightToTheSpaces()
{
    GateFixture f;
    f.repository->accepted = true;
    // Taken before start(), so the check is still pending when the loading view is looked for.
    const auto latch = f.repository->holdTerms();
    f.start();
    QVERIFY(f.find(QStringLiteral("termsLoadingView")));
    latch->open();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("spaces")));
    QVERIFY(!f.find(QStringLiteral("termsAcceptancePage")));
    QCOMPARE(f.builtWith.data(), &f.gate->controller());
}

void TestTermsAcceptanceGate::buttonWaitsForTheConsentAndTheAcceptance()
{
    GateFixture f;
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptancePage")));
    QCOMPARE(f.find<QLabel>(QStringLiteral("screenAppBarTitle"))->text(), QStringLiteral("서비스 이용 안내"));
    auto* consent = f.find<AccentCheckBox>(QStringLiteral("acceptTermsCheckbox"));
    auto* button = f.find<BusyButton>(QStringLiteral("acceptTermsButton"));
    QVERIFY(!button->isEnabled());
    QVERIFY(!f.find(QStringLiteral("termsAcceptanceError"))->isVisible());
    consent->setChecked(true);
    QVERIFY(button->isEnabled());
    // Taken only now, because the first check had to pass freely; from here the latch keeps the
    // acceptance pending long enough to see the busy state.
    const auto latch = f.repository->holdTerms();
    button->click();
    QTRY_VERIFY_PATIENT(button->isBusy());
    QVERIFY(!button->isEnabled());
    QVERIFY(!consent->isEnabled());
    latch->open();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("spaces")));
}

void TestTermsAcceptanceGate::failedAcceptanceKeepsTheConsentForAnotherTry()
{
    GateFixture f;
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptancePage")));
    f.find<AccentCheckBox>(QStringLiteral("acceptTermsCheckbox"))->setChecked(true);
    // Set once the page is up, so the first check succeeds and the acceptance is the call that
    // throws.
    f.repository->failure = std::make_exception_ptr(ModerationFailure(QStringLiteral("no connection")));
    f.find<BusyButton>(QStringLiteral("acceptTermsButton"))->click();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptanceError"))->isVisible());
    QCOMPARE(f.find<QLabel>(QStringLiteral("termsAcceptanceError"))->text(),
             QStringLiteral("동의를 저장하지 못했습니다. 잠시 후 다시 시도해주세요."));
    // The consent survives the failure, so a retry takes a single click.
    QVERIFY(f.find<AccentCheckBox>(QStringLiteral("acceptTermsCheckbox"))->isChecked());
    QVERIFY(f.find(QStringLiteral("acceptTermsButton"))->isEnabled());
    f.repository->failure = nullptr;
    f.find<BusyButton>(QStringLiteral("acceptTermsButton"))->click();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("spaces")));
}

// A failed check neither lets the user through nor leaves the loading view: it ends on the
// acceptance page with the error visible.
void TestTermsAcceptanceGate::failedCheckShowsTheErrorText()
{
    GateFixture f;
    f.repository->failure = std::make_exception_ptr(ModerationFailure(QStringLiteral("no session")));
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptancePage")));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptanceError"))->isVisible());
}

void TestTermsAcceptanceGate::rowsOpenTheServicePages()
{
    GateFixture f;
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptancePage")));
    f.find<QAbstractButton>(QStringLiteral("termsOfServiceLink"))->click();
    f.find<QAbstractButton>(QStringLiteral("privacyPolicyLink"))->click();
    // Compares order as well as content: the terms row was clicked first.
    QTRY_COMPARE_PATIENT(f.browser.launched, (QList<QUrl>{QUrl(QStringLiteral("https://service.example/terms")),
                                                          QUrl(QStringLiteral("https://service.example/privacy"))}));
}

void TestTermsAcceptanceGate::removalDisposesTheControllerAfterTheSpaces()
{
    GateFixture f;
    f.repository->accepted = true;
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("spaces")));
    QPointer<QWidget> spaces = f.find(QStringLiteral("spaces"));
    bool spacesGoneFirst = false;
    // Qt clears QPointers to an object before it emits destroyed, so a null pointer here proves
    // the spaces widget went before the controller.
    QObject::connect(&f.gate->controller(), &QObject::destroyed, &f.window, [&] { spacesGoneFirst = !spaces; });
    // A raw pointer, because the gate's QPointer may already be null when the spaces widget is
    // destroyed.
    ModerationController* controller = &f.gate->controller();
    QObject::connect(spaces, &QObject::destroyed, &f.window, [&] { QVERIFY(!controller->isDisposed()); });
    f.stack->navigator()->setFirstRoute(new QWidget);
    QTRY_VERIFY_PATIENT(!f.gate);
    QVERIFY(spacesGoneFirst);
}

QTEST_MAIN(TestTermsAcceptanceGate)
#include "tst_terms_acceptance_gate.moc"
