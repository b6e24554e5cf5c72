/*
 * Runs the memo photo picker and the Qt file dialog adapter against real files in a temporary
 * folder. For the picker, a test queues the paths that a fake dialog will answer, runs one pick to
 * its end, and compares the drafts, the error text and the files left in the staging folder.
 * Queueing has to come before the pick, because the pick takes its answer while it runs. Failures
 * are caught and sorted into one outcome value, so that tables can name the expected message. The
 * last two tests leave the fake out and operate a real dialog widget through the event loop.
 */
#include "core/platform/fake_file_dialog.h"
#include "core/platform/file_dialog.h"
#include "features/memos/data/file_picker_memo_attachment_picker.h"
#include "await_task.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeFileDialog;

namespace {

// Compared word for word with the refusal, so a new wording in the picker has to be made here too.
// The tests put the 20MB limit at 20 * 1024 * 1024 = 20,971,520 bytes, not at 20 million.
const QString kSizeMessage = QStringLiteral("사진은 한 장당 20MB 이하만 첨부할 수 있습니다.");
const QString kFormatMessage = QStringLiteral("JPG, PNG, WEBP 형식의 사진만 첨부할 수 있습니다.");
// A lower-case UUID with version digit 4 and a variant digit of 8, 9, a or b, then a lower-case
// extension. Both ends are anchored, so a staged name that still carried part of the user's own
// file name would not match.
const QRegularExpression
    kStagedName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"
                               "\\.(jpg|jpeg|png|webp)$"));

// How one pick ended. The result has a value only when the pick returned normally; after a caught
// failure it stays empty and one of the two texts holds the message.
struct PickOutcome {
    std::optional<MemoAttachmentPickResult> result;
    QString refusal;
    QString otherError;
};

// Sorts the pick's end into result, refusal or other failure, so a table row can name it.
QCoro::Task<PickOutcome> pickCatching(MemoAttachmentPicker& picker, int maxCount)
{
    PickOutcome outcome;
    // Handlers are tried from top to bottom, so the refusal is listed ahead of the general
    // AppFailure to reach its own field. An exception of another type is not caught here and
    // travels on through the task.
    try {
        outcome.result = co_await picker.pickImages(maxCount);
    } catch (const MemoAttachmentPickException& refused) {
        outcome.refusal = refused.message();
    } catch (const AppFailure& failure) {
        outcome.otherError = failure.message();
    }
    co_return outcome;
}

// Blocks until the coroutine has ended. The task refers to the picker by reference, and waiting
// here keeps the caller's picker alive for the whole run.
PickOutcome pick(MemoAttachmentPicker& picker, int maxCount)
{
    return awaitTask(pickCatching(picker, maxCount));
}

// Gives the first file dialog that is on screen, or null when there is none yet, so callers poll
// it. The visibility test skips a dialog that was already answered but whose widget still exists.
QFileDialog* visibleFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A file that cannot be opened reads as empty. The comparisons in this test expect non-empty
// contents, so a missing copy still fails there.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestFilePickerMemoAttachmentPicker : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the picker goes before the dialog it was given, and
    // the temporary folder with all its files goes last.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<FakeFileDialog> m_dialog;
    std::unique_ptr<FilePickerMemoAttachmentPicker> m_picker;

    // Worked out from the current temporary folder at each call, so it changes whenever init()
    // replaces that folder.
    [[nodiscard]] QString supportFolder() const { return m_root->filePath(QStringLiteral("support")); }

    // A photo the user can choose; a size without content makes a sparse file of that size.
    QString chosenFile(const QString& name, const QByteArray& content = QByteArrayLiteral("photo"), qint64 size = -1)
    {
        // Succeeds when the folder is already there, so a test can make several photos. The same
        // name twice overwrites the first file and gives the same path.
        QDir().mkpath(m_root->filePath(QStringLiteral("chosen")));
        const QString path = m_root->filePath(QStringLiteral("chosen/") + name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the test photo");
        file.write(content);
        // The default of -1 keeps the length of the content. With empty content and a size of 10
        // the file ends up 10 bytes long, which is enough for tests that look only at name and
        // size.
        if (size >= 0)
            file.resize(size);
        // The QFile closes as it goes out of scope, so the bytes are written out before the caller
        // can hand the path to a dialog.
        return path;
    }

    // Names only, sorted. A staging folder that does not exist gives an empty list, so tests can
    // ask for it before anything was staged.
    [[nodiscard]] QStringList stagedFiles() const
    {
        return QDir(m_picker->stagingFolder()).entryList(QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so copies
    // staged by one row cannot be counted in the next.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_dialog = std::make_unique<FakeFileDialog>();
        m_picker = std::make_unique<FilePickerMemoAttachmentPicker>(
            FilePickerMemoAttachmentPicker::Folders{.supportFolder = supportFolder(), .userKey = "7d6780e4032b48f2"},
            *m_dialog);
    }

    void stagesUnderTheUsersFolder()
    {
        QCOMPARE(m_picker->stagingFolder(), supportFolder() + QStringLiteral("/memo-images/7d6780e4032b48f2"));
    }

    void noRoomOpensNoDialog_data()
    {
        QTest::addColumn<int>("maxCount");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
    }

    void noRoomOpensNoDialog()
    {
        QFETCH(int, maxCount);
        // With an answer waiting, a picker that opened the dialog in spite of the count would also
        // give itself away by returning a draft.
        m_dialog->queuePick({chosenFile(QStringLiteral("a.jpg"))});
        const PickOutcome outcome = pick(*m_picker, maxCount);
        // Having no room is an ordinary empty result, neither a refusal nor a reached limit.
        QVERIFY(outcome.result);
        QVERIFY(outcome.result->drafts.isEmpty());
        QVERIFY(!outcome.result->limitReached);
        QVERIFY(m_dialog->requests().isEmpty());
    }

    void cancelledDialogStagesNothing()
    {
        // No pick is queued, and the fake then answers like a dialog the user cancelled: the
        // request is recorded, the result is present but empty, and no file is staged.
        const PickOutcome outcome = pick(*m_picker, 3);
        QVERIFY(outcome.result);
        QVERIFY(outcome.result->drafts.isEmpty());
        QVERIFY(!outcome.result->limitReached);
        QCOMPARE(m_dialog->requests().size(), 1);
        QVERIFY(stagedFiles().isEmpty());
    }

    void dialogAsksForImages_data()
    {
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<bool>("multipleFiles");
        // Room for exactly one photo asks for a single selection; from two on, the dialog may
        // return several files.
        QTest::newRow("one photo left") << 1 << false;
        QTest::newRow("three photos left") << 3 << true;
    }

    void dialogAsksForImages()
    {
        QFETCH(int, maxCount);
        QFETCH(bool, multipleFiles);
        // The outcome is of no interest here. Without a queued pick the call ends as cancelled and
        // leaves just the recorded request to look at.
        pick(*m_picker, maxCount);
        QCOMPARE(m_dialog->requests().size(), 1);
        const OpenFilesRequest& request = m_dialog->requests().first();
        // The label names the same four patterns, in the same order, as the list after it. Adding
        // a format means changing both expectations.
        QCOMPARE(request.filterLabel, QStringLiteral("Files (*.jpg,*.jpeg,*.png,*.webp)"));
        QCOMPARE(request.patterns, QStringList({"*.jpg", "*.jpeg", "*.png", "*.webp"}));
        QCOMPARE(request.multipleFiles, multipleFiles);
    }

    void keepsTheFirstFilesWhenMoreAreChosen()
    {
        // The files past the limit are neither tested nor staged: a GIF and an oversized photo there change nothing.
        m_dialog->queuePick(
            {chosenFile(QStringLiteral("첫째.jpg"), "one"), chosenFile(QStringLiteral("둘째.png"), "two"),
             chosenFile(QStringLiteral("셋째 😀.webp"), "three"), chosenFile(QStringLiteral("넷째.gif"), "four"),
             chosenFile(QStringLiteral("다섯째.jpg"), "", 30'000'000)});
        // Five photos are chosen for three places. The first three become drafts in the order
        // chosen, and the limit flag tells the caller that something was left out.
        const PickOutcome outcome = pick(*m_picker, 3);
        // On failure this prints whichever text pickCatching() filled; the other one is empty, so
        // joining them loses nothing.
        QVERIFY2(outcome.result, qPrintable(outcome.refusal + outcome.otherError));
        QVERIFY(outcome.result->limitReached);
        const QList<MemoAttachmentDraft>& drafts = outcome.result->drafts;
        QCOMPARE(drafts.size(), 3);
        const QStringList names{QStringLiteral("첫째.jpg"), QStringLiteral("둘째.png"), QStringLiteral("셋째 😀.webp")};
        const QList<QByteArray> contents{"one", "two", "three"};
        // A draft keeps the name the user knows, while the file on disk gets a generated one.
        // Checking name, folder and content at the same index proves that the order was kept and
        // that no two photos were mixed up.
        for (qsizetype i = 0; i < drafts.size(); ++i) {
            QCOMPARE(drafts[i].fileName, names[i]);
            QCOMPARE(QFileInfo(drafts[i].localPath).absolutePath(), m_picker->stagingFolder());
            QVERIFY2(kStagedName.match(QFileInfo(drafts[i].localPath).fileName()).hasMatch(),
                     qPrintable(drafts[i].localPath));
            QCOMPARE(readAll(drafts[i].localPath), contents[i]);
        }
        // Counts the folder itself as well, because a stray copy of the fourth or fifth photo
        // would not show in the drafts.
        QCOMPARE(stagedFiles().size(), 3);
    }

    void acceptedFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("contentType");
        // The stored extension is the lower-case form of the user's: "사진.PNG" is staged as ".png",
        // while the draft still shows "사진.PNG". The names ".jpeg" and ".jpg" share one content
        // type but each keeps its own extension.
        QTest::newRow("upper-case png") << QStringLiteral("사진.PNG") << ".png"
                                        << "image/png";
        QTest::newRow("upper-case jpeg") << QStringLiteral("IMG_0001.JPEG") << ".jpeg"
                                         << "image/jpeg";
        QTest::newRow("mixed-case jpg") << QStringLiteral("scan.JpG") << ".jpg"
                                        << "image/jpeg";
        QTest::newRow("webp with emoji") << QStringLiteral("고양이 🐱.webp") << ".webp"
                                         << "image/webp";
        // A name without any point is accepted and treated as a JPEG.
        QTest::newRow("no extension") << QStringLiteral("카메라") << ".jpg"
                                      << "image/jpeg";
        // Only the part after the last point counts, so "2026.12.15.png" gives ".png" and not
        // ".12".
        QTest::newRow("dots inside the name") << QStringLiteral("2026.12.15.png") << ".png"
                                              << "image/png";
    }

    void acceptedFormats()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, contentType);
        m_dialog->queuePick({chosenFile(name)});
        const PickOutcome outcome = pick(*m_picker, 1);
        QVERIFY2(outcome.result, qPrintable(outcome.refusal + outcome.otherError));
        QCOMPARE(outcome.result->drafts.size(), 1);
        const MemoAttachmentDraft& draft = outcome.result->drafts.first();
        QCOMPARE(draft.fileName, name);
        QCOMPARE(draft.contentType, contentType);
        // The comparison is case-sensitive, so a copy staged as ".PNG" would fail here.
        QVERIFY2(draft.localPath.endsWith(extension), qPrintable(draft.localPath));
        // One photo for one place fills the room exactly, which does not count as going over the
        // limit.
        QVERIFY(!outcome.result->limitReached);
    }

    void photoAtTheSizeLimitIsAccepted()
    {
        // The limit is inclusive. The file is sized from the picker's constant but checked below
        // against a plain number, so changing the constant makes this test fail instead of moving
        // along with it.
        m_dialog->queuePick(
            {chosenFile(QStringLiteral("big.jpg"), "", FilePickerMemoAttachmentPicker::kMaxPhotoBytes)});
        const PickOutcome outcome = pick(*m_picker, 1);
        QVERIFY2(outcome.result, qPrintable(outcome.refusal + outcome.otherError));
        QCOMPARE(QFileInfo(outcome.result->drafts.first().localPath).size(), 20'971'520);
    }

    void refusedPhotoDiscardsTheCallsCopies_data()
    {
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<qint64>("secondSize");
        QTest::addColumn<QString>("message");
        // The expected message tells which rule refused the photo. 20'971'521 is the limit plus
        // one byte, the smallest size that is refused.
        QTest::newRow("GIF") << QStringLiteral("움짤.gif") << qint64(10) << kFormatMessage;
        QTest::newRow("one byte too large") << QStringLiteral("큰 사진.jpg") << qint64(20'971'521) << kSizeMessage;
        // This photo breaks both rules, a bad format and one byte too many. Expecting the size
        // message fixes the order of the two tests.
        QTest::newRow("size is tested before format")
            << QStringLiteral("big.bmp") << qint64(20'971'521) << kSizeMessage;
        // A point with nothing after it is an empty extension and is refused, unlike a name with
        // no point at all, which passes as a JPEG.
        QTest::newRow("name ending in a point") << QStringLiteral("photo.") << qint64(10) << kFormatMessage;
        // The leading point counts as the start of an extension, so ".heic" is not taken for a
        // name without one.
        QTest::newRow("hidden file of another format") << QStringLiteral(".heic") << qint64(10) << kFormatMessage;
    }

    void refusedPhotoDiscardsTheCallsCopies()
    {
        QFETCH(QString, secondName);
        QFETCH(qint64, secondSize);
        QFETCH(QString, message);
        // A copy staged by an earlier pick survives a later refused one.
        m_dialog->queuePick({chosenFile(QStringLiteral("earlier.jpg"))});
        const PickOutcome earlier = pick(*m_picker, 1);
        QVERIFY(earlier.result);

        // The refused photo sits between two good ones. The pick is all or nothing: neither the
        // good photo before it nor the one after it may leave a copy behind.
        m_dialog->queuePick({chosenFile(QStringLiteral("좋은 사진.jpg")), chosenFile(secondName, "", secondSize),
                             chosenFile(QStringLiteral("셋째.png"))});
        const PickOutcome outcome = pick(*m_picker, 3);
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.refusal, message);
        // Comparing the whole list with one name checks two things at once: nothing of the refused
        // pick is left, and the earlier pick's copy is still there.
        QCOMPARE(stagedFiles(), QStringList{QFileInfo(earlier.result->drafts.first().localPath).fileName()});
    }

    void copyFailureDiscardsTheCallsCopies()
    {
        // The second path was never created. Its name passes the format rule, so the pick fails on
        // reading the file and not on a rule for photos.
        m_dialog->queuePick({chosenFile(QStringLiteral("good.jpg")), m_root->filePath(QStringLiteral("gone.jpg"))});
        const PickOutcome outcome = pick(*m_picker, 3);
        QVERIFY(!outcome.result);
        // A failed copy arrives as a general failure and not as a refusal. Its message must name
        // the file, so the user can tell which photo was meant.
        QVERIFY(outcome.refusal.isEmpty());
        QVERIFY2(outcome.otherError.contains(QStringLiteral("gone.jpg")), qPrintable(outcome.otherError));
        QVERIFY(stagedFiles().isEmpty());
    }

    void discardDraftsDeletesOnlyStagedCopies()
    {
        m_dialog->queuePick({chosenFile(QStringLiteral("a.jpg")), chosenFile(QStringLiteral("b.png"))});
        const PickOutcome outcome = pick(*m_picker, 3);
        QVERIFY(outcome.result);
        const MemoAttachmentDraft first = outcome.result->drafts[0];
        const MemoAttachmentDraft second = outcome.result->drafts[1];

        const QString outside = chosenFile(QStringLiteral("outside.jpg"));
        // This path begins with the staging folder but leaves it again: three steps up from
        // support/memo-images/<user key> lead to the temporary root, and from there down to
        // chosen/outside.jpg.
        const QString escaping = m_picker->stagingFolder() + QStringLiteral("/../../../chosen/outside.jpg");
        // Makes sure that the path really reaches the file. If it led nowhere, the file's survival
        // further down would prove nothing.
        QVERIFY(QFileInfo::exists(escaping));
        // A second user under the same support folder, whose staging folder is a neighbour of the
        // first one. It has made no pick, so its folder has to be created by hand.
        FilePickerMemoAttachmentPicker otherUser({.supportFolder = supportFolder(), .userKey = "-18e05de6fabea8b5"},
                                                 *m_dialog);
        QDir().mkpath(otherUser.stagingFolder());
        const QString othersCopy = otherUser.stagingFolder() + QStringLiteral("/other.jpg");
        QFile(outside).copy(othersCopy);
        // The folder name is the staging folder's name plus "-old". A bare text comparison of the
        // beginnings would wrongly count this file as lying inside the staging folder.
        const QString sibling = m_picker->stagingFolder() + QStringLiteral("-old/x.jpg");
        QDir().mkpath(QFileInfo(sibling).absolutePath());
        QFile(outside).copy(sibling);

        const auto draft = [](const QString& path) { return MemoAttachmentDraft{path, "x.jpg", "image/jpeg"}; };
        // One call mixes a real staged copy with paths that must be left alone: outside files, the
        // staging folder itself, a missing file and an empty path. None of these may raise an
        // error or keep the valid draft from being deleted.
        awaitTask(m_picker->discardDrafts({first, draft(outside), draft(escaping), draft(othersCopy), draft(sibling),
                                           draft(m_picker->stagingFolder()),
                                           draft(m_picker->stagingFolder() + "/missing.jpg"), draft(QString())}));
        QVERIFY(!QFileInfo::exists(first.localPath));
        // This copy is staged too but was not in the list, so a discard must not sweep the whole
        // folder.
        QVERIFY(QFileInfo::exists(second.localPath));
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(othersCopy));
        QVERIFY(QFileInfo::exists(sibling));
        QVERIFY(QFileInfo(m_picker->stagingFolder()).isDir());
    }

    void clearAllDraftsLeavesOtherUsersAlone()
    {
        m_dialog->queuePick({chosenFile(QStringLiteral("a.jpg"))});
        QVERIFY(pick(*m_picker, 1).result);
        // A dialog of its own keeps the second user's queued answer apart from the first user's.
        FakeFileDialog otherDialog;
        FilePickerMemoAttachmentPicker otherUser({.supportFolder = supportFolder(), .userKey = "089c4307b54596b7"},
                                                 otherDialog);
        otherDialog.queuePick({chosenFile(QStringLiteral("b.jpg"))});
        const PickOutcome others = pick(otherUser, 1);
        QVERIFY(others.result);

        awaitTask(m_picker->clearAllDrafts());
        // Clearing removes the folder itself and not just the files in it.
        QVERIFY(!QFileInfo::exists(m_picker->stagingFolder()));
        QVERIFY(QFileInfo::exists(others.result->drafts.first().localPath));
        // Clearing again, with nothing there, is no error.
        awaitTask(m_picker->clearAllDrafts());
    }

    void qtDialogAnswersTheChosenFiles_data()
    {
        QTest::addColumn<bool>("multipleFiles");
        QTest::addColumn<QString>("answer");
        QTest::newRow("one file") << false << "accept";
        QTest::newRow("several files") << true << "accept";
        // Cancelling and destroying the dialog both have to answer with an empty list. Without an
        // answer for the destroyed dialog, the waiting coroutine would never resume.
        QTest::newRow("cancelled") << true << "reject";
        QTest::newRow("closed with its window") << false << "delete";
    }

    void qtDialogAnswersTheChosenFiles()
    {
        QFETCH(bool, multipleFiles);
        QFETCH(QString, answer);
        const QString photo = chosenFile(QStringLiteral("사진.png"));
        QtFileDialog adapter;
        // Stays without a value until the coroutine has its answer, which keeps "not answered yet"
        // apart from "answered with no files".
        std::optional<QStringList> chosen;
        OpenFilesRequest request;
        request.filterLabel = QStringLiteral("Files (*.jpg,*.jpeg,*.png,*.webp)");
        request.patterns = QStringList{QStringLiteral("*.jpg"), QStringLiteral("*.png")};
        request.multipleFiles = multipleFiles;
        // The lambda captures nothing, because the closure is gone at the end of this statement
        // while its coroutine is still suspended. The request is passed by value, and the two
        // references point to locals declared before the task.
        auto task = [](QtFileDialog& dialog, OpenFilesRequest asked, std::optional<QStringList>& out) -> QCoro::Task<> {
            out = co_await dialog.openFiles(std::move(asked));
        }(adapter, request, chosen);

        QFileDialog* dialog = nullptr;
        // The macro runs the event loop while it retries, which gives the dialog the chance to
        // appear. The assignment inside the condition keeps the pointer that was found.
        QTRY_VERIFY((dialog = visibleFileDialog()) != nullptr);
        QCOMPARE(dialog->fileMode(), multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // The adapter adds the patterns in brackets behind the label. The request has two patterns
        // while its label names four, so the two parts can be told apart here.
        QCOMPARE(dialog->nameFilters(), QStringList{"Files (*.jpg,*.jpeg,*.png,*.webp) (*.jpg *.png)"});
        // With this option the dialog hides the added bracket, and the user does not see the
        // patterns twice.
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        if (answer == u"accept") {
            dialog->selectFile(photo);
            // QFileDialog declares accept() as protected, while QDialog has it public. Calling
            // through the base class compiles and still runs the file dialog's own override.
            static_cast<QDialog*>(dialog)->accept();
        } else if (answer == u"reject") {
            dialog->reject();
        } else {
            delete dialog;
        }
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, answer == u"accept" ? QStringList{photo} : QStringList());
    }

    void qtDialogOpensInPicturesThenWhereTheLastPhotoCameFrom()
    {
        // The user's folders as the desktop names them, pictures under a Korean name.
        const QString pictures = m_root->filePath(QStringLiteral("사진"));
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("config"))));
        QFile userDirs(m_root->filePath(QStringLiteral("config/user-dirs.dirs")));
        QVERIFY(userDirs.open(QIODevice::WriteOnly));
        userDirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
        // Closing writes out the buffered text; Qt must find the complete line when it looks up
        // the pictures folder.
        userDirs.close();
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_root->filePath(QStringLiteral("config")).toUtf8());
        // A failing QCOMPARE returns from the function at once, so the variable is put back by a
        // guard and not by a last statement. A variable that was unset is removed again.
        const auto restore = qScopeGuard([&configHome] {
            if (configHome.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", configHome);
        });
        // Checks the set-up: if Qt did not read the file written above, the folders compared below
        // would mean nothing.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures);

        QtFileDialog adapter;
        const QString photo = chosenFile(QStringLiteral("강아지.png"));
        const QString photoFolder = QFileInfo(photo).absolutePath();
        // Opens the dialog, answers it and gives the folder it opened in.
        const auto openedIn = [&adapter](const QString& choose) {
            std::optional<QStringList> chosen;
            auto task = [](QtFileDialog& dialog, std::optional<QStringList>& out) -> QCoro::Task<> {
                OpenFilesRequest anyFile;
                out = co_await dialog.openFiles(std::move(anyFile));
            }(adapter, chosen);
            QFileDialog* dialog = nullptr;
            if (!QTest::qWaitFor([&dialog] { return (dialog = visibleFileDialog()) != nullptr; }, 30000))
                return QStringLiteral("no dialog");
            // Read before the dialog is answered, since selecting a file can change its folder.
            const QString folder = dialog->directory().absolutePath();
            if (choose.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(choose);
                static_cast<QDialog*>(dialog)->accept();
            }
            return QTest::qWaitFor([&chosen] { return chosen.has_value(); }, 30000) ? folder : QStringLiteral("no answer");
        };

        // All openings share one adapter, which remembers. Choosing the photo here makes its
        // folder the starting place of the next dialog.
        QCOMPARE(openedIn(photo), pictures);
        QCOMPARE(openedIn(QString()), photoFolder);
        // A cancelled dialog changes nothing.
        QCOMPARE(openedIn(QString()), photoFolder);
        // With the remembered folder gone the dialog falls back to the pictures folder, and once
        // that is removed as well, to the home folder.
        QVERIFY(QDir(photoFolder).removeRecursively());
        QCOMPARE(openedIn(QString()), pictures);
        QVERIFY(QDir(pictures).removeRecursively());
        QCOMPARE(openedIn(QString()), QDir::homePath());
    }
};

// Starts a full QApplication, which the widgets of the last two tests need.
QTEST_MAIN(TestFilePickerMemoAttachmentPicker)
#include "tst_file_picker_memo_attachment_picker.moc"
