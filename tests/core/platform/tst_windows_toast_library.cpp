#include "await_task.h"
#include "core/platform/windows_toast_library.h"
#include "core/util/app_failure.h"
#include "patient_try.h"

#include <QTest>
#include <QThread>

#include <thread>

using namespace orsel;
using namespace orsel::test;

namespace {

// The toast library's side of the calls, as plain functions like those the loader finds.
struct FakeLibrary {
    // Its address serves as the opaque library pointer that create hands out; the number itself is
    // not read.
    int handle = 0;
    bool createFails = false;
    // 1 counts as success and 0 as refusal, here and in showAnswer.
    int initializeAnswer = 1;
    int showAnswer = 1;
    QStringList initializeTexts;
    bool iconPathGiven = true;
    ToastClickFunction onClick = nullptr;
    void* clickContext = nullptr;
    std::u16string launch;
    bool launchedByToast = false;
    QList<std::pair<QString, int>> shown;
    int cancelAllCount = 0;
};
// The entry points below capture nothing, so this global is how they reach the state of the
// running test.
FakeLibrary fake;

QString text(const char16_t* utf16)
{
    return QString::fromUtf16(utf16);
}

// Returned by value, so a test can blank one entry without touching the tables of the others.
ToastLibraryEntryPoints fakeEntryPoints()
{
    ToastLibraryEntryPoints entryPoints;
    entryPoints.create = []() -> void* { return fake.createFails ? nullptr : &fake.handle; };
    entryPoints.initialize = [](void* library, const char16_t* appName, const char16_t* appUserModelId,
                                const char16_t* activatorClassId, const char16_t* iconPath, ToastClickFunction onClick,
                                void* context) {
        Q_ASSERT(library == &fake.handle);
        // text() copies the UTF-16 into a QString, so the record does not depend on how long the
        // caller keeps its buffers.
        fake.initializeTexts = {text(appName), text(appUserModelId), text(activatorClassId)};
        fake.iconPathGiven = iconPath != nullptr;
        fake.onClick = onClick;
        fake.clickContext = context;
        return fake.initializeAnswer;
    };
    entryPoints.launchArgument = [](void*) -> const char16_t* {
        // Null stands for a start without a toast. Otherwise the pointer leads into fake.launch
        // and holds until that string changes.
        return fake.launchedByToast ? fake.launch.c_str() : nullptr;
    };
    entryPoints.showXml = [](void*, const char16_t* xml, int id) {
        // Recorded before the answer is given, so a refused toast lands in the list too.
        fake.shown.append({text(xml), id});
        return fake.showAnswer;
    };
    entryPoints.cancelAll = [](void*) {
        ++fake.cancelAllCount;
        return 1;
    };
    return entryPoints;
}

// The last value is the icon path; left empty, it must reach the library as a null pointer. The
// Hangul name checks that text beyond ASCII survives the conversion.
const ToastSettings kSettings{QStringLiteral("오르셀빔"), QStringLiteral("OrselBim.OrselBim.Desktop"),
                              QStringLiteral("9f2ce33a-0cc1-4fe9-a95c-407991ce7c8a"), std::nullopt};

}  // namespace

class TestWindowsToastLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, so no answer or record carries over.
    void init() { fake = FakeLibrary(); }
    void aLibraryThatCannotStartIsNotReady();
    void passesTheSettingsAndTheToasts();
    void launchDetailsComeFromTheLibrary();
    void aClickOnTheLibrarysThreadArrivesOnTheUiThread();
};

void TestWindowsToastLibrary::aLibraryThatCannotStartIsNotReady()
{
    ToastLibraryEntryPoints incomplete = fakeEntryPoints();
    // One absent function is enough to make initialize answer false, and a later show must then
    // fail with AppFailure.
    incomplete.cancelAll = nullptr;
    WindowsToastLibrary missingFunction(incomplete);
    QVERIFY(!awaitTask(missingFunction.initialize(kSettings, {})));
    awaitFailure<AppFailure>(missingFunction.show(QStringLiteral("<toast/>"), 1));

    fake.createFails = true;
    WindowsToastLibrary notCreated(fakeEntryPoints());
    QVERIFY(!awaitTask(notCreated.initialize(kSettings, {})));

    // Creation has to succeed again, or the refusal by initialize below would not be what is
    // tested.
    fake.createFails = false;
    fake.initializeAnswer = 0;
    WindowsToastLibrary refused(fakeEntryPoints());
    QVERIFY(!awaitTask(refused.initialize(kSettings, {})));
}

void TestWindowsToastLibrary::passesTheSettingsAndTheToasts()
{
    WindowsToastLibrary library(fakeEntryPoints());
    QVERIFY(awaitTask(library.initialize(kSettings, {})));
    QCOMPARE(fake.initializeTexts,
             (QStringList{kSettings.appName, kSettings.appUserModelId, kSettings.activatorClassId}));
    QVERIFY(!fake.iconPathGiven);

    awaitTask(library.show(QStringLiteral("<toast launch=\"공간 🎉\"/>"), 726));
    // The emoji takes two UTF-16 units, so a conversion that handled units singly would show up
    // here.
    QCOMPARE(fake.shown, (QList<std::pair<QString, int>>{{QStringLiteral("<toast launch=\"공간 🎉\"/>"), 726}}));
    fake.showAnswer = 0;
    awaitFailure<AppFailure>(library.show(QStringLiteral("<toast/>"), 1));
    awaitTask(library.cancelAll());
    QCOMPARE(fake.cancelAllCount, 1);
}

void TestWindowsToastLibrary::launchDetailsComeFromTheLibrary()
{
    WindowsToastLibrary library(fakeEntryPoints());
    QVERIFY(awaitTask(library.initialize(kSettings, {})));
    QVERIFY(!awaitTask(library.launchDetails()).launchedByToast);

    fake.launchedByToast = true;
    // Set before launchDetails is called, because the fake hands out a pointer into this string.
    fake.launch = u"space-1 🎈";
    const ToastLaunchDetails details = awaitTask(library.launchDetails());
    QVERIFY(details.launchedByToast);
    QCOMPARE(details.response.payload, std::optional<QString>(QStringLiteral("space-1 🎈")));
}

void TestWindowsToastLibrary::aClickOnTheLibrarysThreadArrivesOnTheUiThread()
{
    WindowsToastLibrary library(fakeEntryPoints());
    QList<std::optional<QString>> clicks;
    bool onUiThread = false;
    const auto onClick = [&](const ToastResponse& response) {
        clicks << response.payload;
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    QVERIFY(awaitTask(library.initialize(kSettings, onClick)));
    QVERIFY(fake.onClick);

    // A real second thread, so that a callback run directly on the caller's thread would leave
    // onUiThread false.
    std::thread libraryThread([] {
        // The library's text lives only during the call.
        std::u16string launch = u"space-2";
        fake.onClick(fake.clickContext, launch.c_str());
        // Changes the text after the callback has returned: a library that kept the pointer
        // instead of copying could not be relied on to deliver "space-2".
        launch.assign(u"overwritten");
        // A click without launch text must still arrive, as a response whose payload is nullopt.
        fake.onClick(fake.clickContext, nullptr);
    });
    // Blocks the UI thread until both callbacks have returned, so they must not wait for that
    // thread. The clicks are delivered afterwards, while the check below runs the event loop.
    libraryThread.join();

    QTRY_COMPARE_PATIENT(clicks.size(), 2);
    QCOMPARE(clicks[0], std::optional<QString>(QStringLiteral("space-2")));
    QCOMPARE(clicks[1], std::nullopt);
    QVERIFY(onUiThread);
}

// No widgets are needed, but the QCoreApplication made here supplies the UI thread and its event
// loop.
QTEST_GUILESS_MAIN(TestWindowsToastLibrary)
#include "tst_windows_toast_library.moc"
