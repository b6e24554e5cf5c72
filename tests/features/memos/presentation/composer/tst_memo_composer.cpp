#include "core/presentation/app_theme.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/composer/memo_composer_flow.h"
#include "features/memos/presentation/inbox/memo_inbox_page_state.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"
#include "memo_screen_services_fixture.h"
#include "screens_fake_memo_store.h"
#include "screens_fake_picker.h"
#include "solid_photo.h"

#include <QApplication>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

// The photo decoder's one worker, kept busy from hold() to release().
class PhotoWorkers {
public:
    PhotoWorkers() { m_pool.setMaxThreadCount(1); }
    ~PhotoWorkers() { release(); }

    QThreadPool* pool() { return &m_pool; }
    void hold()
    {
        m_held = true;
        m_pool.start([this] { m_free.acquire(); });
    }
    void release()
    {
        if (std::exchange(m_held, false))
            m_free.release();
        m_pool.waitForDone();
    }

private:
    QSemaphore m_free;
    bool m_held = false;
    QThreadPool m_pool;
};

// The composer of a page, shown alone in a window as wide as the usual window's composer.
struct ComposerFixture {
    PhotoWorkers workers;
    ScreensFakeMemoStore store;
    ScreensFakePicker picker;
    MemoInboxPageState state{store, MemoInboxPageConfig{}};
    std::unique_ptr<MemoComposerFlow> flow;
    QWidget window;
    MemoComposer* composer = nullptr;

    ComposerFixture()
    {
        MemoComposerFlow::Setup setup;
        setup.picker = &picker;
        setup.messageBars = [] { return nullptr; };
        setup.showError = [](const std::exception&) {};
        flow = std::make_unique<MemoComposerFlow>(store, state, std::move(setup));
        auto services = memoScreenServices(systemLocalClock());
        services->photoDecoder = std::make_shared<MemoPhotoDecoder>(workers.pool());
        auto* layout = new QVBoxLayout(&window);
        composer = new MemoComposer(state, *flow, std::move(services), &window);
        layout->addWidget(composer);
        layout->addStretch(1);
        window.resize(384, 640);
        window.show();
    }

    // The staged photo's picture at index, as the window draws it.
    [[nodiscard]] QColor photoMiddle(int index)
    {
        QWidget* strip = composer->findChild<QWidget*>(QStringLiteral("selectedMemoImages"));
        auto* badge = composer->findChild<QWidget*>(QStringLiteral("removeMemoImage-%1").arg(index));
        if (!strip || !badge)
            return {};
        // The picture lies under the badge's left half, its middle 20 pixels down and left.
        const QPoint middle = badge->parentWidget()->mapTo(&window, QPoint(20, badge->parentWidget()->height() - 21));
        return window.grab().toImage().pixelColor(middle * window.devicePixelRatio());
    }
};

}  // namespace

class TestMemoComposer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stagedPhotosDecodeOffTheWindowOncePerFile();
};

void TestMemoComposer::initTestCase()
{
    applyAppTheme(*qApp, buildAppTheme());
}

// Staged photos show the placeholder until their picture is decoded off the UI thread, and a
// file is decoded once however often the strip is rebuilt: the strip rebuilt for a second photo
// shows the first one as it was decoded, though its file now holds another picture.
void TestMemoComposer::stagedPhotosDecodeOffTheWindowOncePerFile()
{
    QTemporaryDir folder;
    const QString first = writeSolidPhoto(folder, QStringLiteral("첫 사진.png"), 0xFF2E86C1);
    const QString second = writeSolidPhoto(folder, QStringLiteral("둘째.png"), 0xFFE67E22);
    ComposerFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const MemoAttachmentDraft firstDraft{first, QStringLiteral("첫 사진.png"), QStringLiteral("image/png")};
    // The decoder's worker is busy: the window goes on, and draws the placeholder, until it is free.
    f.workers.hold();
    f.state.setMemoDraft(f.state.memoDraft()->addAttachmentDrafts({firstDraft}));
    QTest::qWait(50);
    QTRY_VERIFY(f.composer->findChild<QWidget*>(QStringLiteral("removeMemoImage-0"))->isVisible());
    QVERIFY(!drawsTone(f.photoMiddle(0), 0xFF2E86C1));
    f.workers.release();
    QTRY_VERIFY(drawsTone(f.photoMiddle(0), 0xFF2E86C1));

    QVERIFY(!writeSolidPhoto(folder, QStringLiteral("첫 사진.png"), 0xFF000000).isEmpty());
    const MemoAttachmentDraft secondDraft{second, QStringLiteral("둘째.png"), QStringLiteral("image/png")};
    f.state.setMemoDraft(f.state.memoDraft()->addAttachmentDrafts({secondDraft}));
    QTRY_VERIFY(drawsTone(f.photoMiddle(1), 0xFFE67E22));
    QVERIFY(drawsTone(f.photoMiddle(0), 0xFF2E86C1));
}

QTEST_MAIN(TestMemoComposer)
#include "tst_memo_composer.moc"
