#include "core/presentation/app_theme.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"
#include "memo_screen_services_fixture.h"
#include "screens_fake_memo_store.h"
#include "screens_fake_picker.h"
#include "solid_photo.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kTwelveLines =
    QStringLiteral("장보기 목록 🛒\n우유\n달걀\n두부\n대파\n양파\n감자\n사과\n귤\n김\n라면\n내일 아침까지 꼭 "
                   "사 "
                   "오기");
const QString kLongParagraph = QStringLiteral(
    "다음 주 가족 여행은 토요일 아침 일찍 출발해서 점심은 휴게소에서 먹고 오후에는 바닷가 산책을 한 뒤 "
    "저녁에는 숙소 근처 식당에서 회를 먹기로 했어요 🐟 일요일에는 늦잠을 자고 천천히 돌아오는데 돌아오는 길에 "
    "할머니 댁에 들러서 김치를 받아 오기로 했으니 아이스박스를 꼭 챙겨 주세요 그리고 카메라 배터리도 충전해 두기");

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

    [[nodiscard]] MemoComposerEdit* edit() const { return composer->edit(); }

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
    void fieldTakesTheHeightOfItsTextAtOnce_data();
    void fieldTakesTheHeightOfItsTextAtOnce();
    void stagedPhotosDecodeOffTheWindowOncePerFile();
};

void TestMemoComposer::initTestCase()
{
    applyAppTheme(*qApp, buildAppTheme());
}

void TestMemoComposer::fieldTakesTheHeightOfItsTextAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    for (const char* how : {"paste", "drop", "input method", "set"}) {
        QTest::addRow("%s of twelve lines", how) << QString::fromLatin1(how) << kTwelveLines << 5;
        QTest::addRow("%s of a long paragraph", how) << QString::fromLatin1(how) << kLongParagraph << 5;
        QTest::addRow("%s of three lines", how)
            << QString::fromLatin1(how) << QStringLiteral("하나\n둘\n셋 🙂") << 3;
    }
    QTest::addRow("set of nothing") << QStringLiteral("set") << QString() << 1;
}

// However the text comes in, the field is as high as its lines at once (up to its most, then it
// scrolls), and the caret's line is in view.
void TestMemoComposer::fieldTakesTheHeightOfItsTextAtOnce()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, lines);
    ComposerFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    MemoComposerEdit* edit = f.edit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    if (how == u"paste") {
        QApplication::clipboard()->setText(text);
        edit->paste();
    } else if (how == u"drop") {
        QMimeData data;
        data.setText(text);
        const QPoint at = edit->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &drop);
    } else if (how == u"input method") {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(edit, &commit);
    } else {
        edit->document()->setPlainText(text);
    }
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(edit->height(), edit->heightForLines(lines));
    // It stays so once the window has laid it out and drawn it.
    QTest::qWait(30);
    QCOMPARE(edit->height(), edit->heightForLines(lines));
    QCOMPARE(edit->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, lines == 5);
    if (lines == 5)
        QVERIFY(edit->verticalScrollBar()->maximum() > 0);
    QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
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
