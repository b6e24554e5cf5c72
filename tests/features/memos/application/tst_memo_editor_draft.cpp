/*
 * Checks MemoEditorDraft, the state of a memo being written: text, schedule, photos kept from the
 * memo and photos newly picked. Operations such as withContent, withSchedule or
 * removeAddedAttachmentAt leave the draft they are called on as it is and return a draft to use
 * from then on. Retained and picked photos share one limit of 3: create throws when it is
 * exceeded, while addAttachmentDrafts takes only as many as fit. Where an operation has nothing it
 * can do, such as an index out of range or a full draft, the tests expect the very same pointer
 * back.
 */
#include "features/memos/application/memo_editor_draft.h"

#include <QTest>

using namespace orsel;

namespace {

// Stands for a photo the memo already has, told apart by its id. It has no paths or URL, as the
// draft tests look only at ids and counts.
MemoAttachment retained(const QString& id)
{
    return {.id = id,
            .fileName = id + ".jpg",
            .contentType = QStringLiteral("image/jpeg"),
            .storagePath = QString(),
            .localPath = std::nullopt,
            .downloadUrl = std::nullopt};
}

// Stands for a photo just picked. A draft photo has no id, so the tests tell these apart by file
// name.
MemoAttachmentDraft picked(const QString& name)
{
    return {
        .localPath = QStringLiteral("/staged/") + name, .fileName = name, .contentType = QStringLiteral("image/png")};
}

QList<MemoAttachment> retainedList(int count)
{
    QList<MemoAttachment> list;
    for (int i = 0; i < count; ++i)
        list.append(retained(QStringLiteral("r%1").arg(i)));
    return list;
}

QList<MemoAttachmentDraft> pickedList(int count)
{
    QList<MemoAttachmentDraft> list;
    for (int i = 0; i < count; ++i)
        list.append(picked(QStringLiteral("사진%1.png").arg(i)));
    return list;
}

// Keeps the order of the draft, which lets a test check that earlier picks stay in front.
QStringList pickedNames(const MemoEditorDraft& draft)
{
    QStringList names;
    for (const MemoAttachmentDraft& each : draft.addedAttachments())
        names.append(each.fileName);
    return names;
}

}  // namespace

class TestMemoEditorDraft : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void photoLimit_data();
    void photoLimit();
    void addAttachmentDraftsKeepsOnlyRoom_data();
    void addAttachmentDraftsKeepsOnlyRoom();
    void canSubmit_data();
    void canSubmit();
    void scheduleChanges();
    void removeAttachmentAt_data();
    void removeAttachmentAt();
};

// The accepted rows reach exactly 3 from different sides and the refused ones come to 4, so a
// limit applied to each list by itself would let "two and two" through.
void TestMemoEditorDraft::photoLimit_data()
{
    QTest::addColumn<int>("retainedCount");
    QTest::addColumn<int>("pickedCount");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("none") << 0 << 0 << true;
    QTest::newRow("three retained") << 3 << 0 << true;
    QTest::newRow("one and two") << 1 << 2 << true;
    QTest::newRow("four picked") << 0 << 4 << false;
    QTest::newRow("two and two") << 2 << 2 << false;
}

// Covers both outcomes in one body. A refused row that doesn't throw fails at the first check
// after create, and an accepted row that throws fails at the first check in the handler.
void TestMemoEditorDraft::photoLimit()
{
    QFETCH(int, retainedCount);
    QFETCH(int, pickedCount);
    QFETCH(bool, accepted);
    try {
        const MemoEditorDraftPtr draft = MemoEditorDraft::create(
            {.retainedAttachments = retainedList(retainedCount), .addedAttachments = pickedList(pickedCount)});
        QVERIFY(accepted);
        QCOMPARE(draft->attachmentCount(), retainedCount + pickedCount);
        // The room left is counted over both lists: one retained and two picked leave 3 - 1 - 2 =
        // 0.
        QCOMPARE(draft->remainingAttachmentCount(), 3 - retainedCount - pickedCount);
    } catch (const MemoDraftArgumentError& error) {
        QVERIFY(!accepted);
        QCOMPARE(error.name(), QStringLiteral("attachmentCount"));
        QCOMPARE(error.message(), QStringLiteral("메모에는 사진을 최대 3장까지 첨부할 수 있습니다."));
        // The error reports the total that was asked for, here 4 in both refused rows, and not the
        // limit or the excess.
        QCOMPARE(error.invalidValue(), retainedCount + pickedCount);
    }
}

// expectedPicked counts the picked photos after the offer, including those there before. Two
// retained leave room for 1 of the 3 offered; the full draft with 2 and 1 keeps its 1 pick.
void TestMemoEditorDraft::addAttachmentDraftsKeepsOnlyRoom_data()
{
    QTest::addColumn<int>("retainedCount");
    QTest::addColumn<int>("pickedCount");
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("expectedPicked");
    QTest::newRow("two retained, three offered") << 2 << 0 << 3 << 1;
    QTest::newRow("one picked, one offered") << 0 << 1 << 1 << 2;
    QTest::newRow("empty offer") << 0 << 0 << 0 << 0;
    QTest::newRow("five offered") << 0 << 0 << 5 << 3;
    QTest::newRow("full draft") << 2 << 1 << 2 << 1;
}

void TestMemoEditorDraft::addAttachmentDraftsKeepsOnlyRoom()
{
    QFETCH(int, retainedCount);
    QFETCH(int, pickedCount);
    QFETCH(int, offered);
    QFETCH(int, expectedPicked);
    const MemoEditorDraftPtr draft = MemoEditorDraft::create({.content = QStringLiteral("사진 메모"),
                                                              .retainedAttachments = retainedList(retainedCount),
                                                              .addedAttachments = pickedList(pickedCount)});
    QList<MemoAttachmentDraft> offer;
    for (int i = 0; i < offered; ++i)
        offer.append(picked(QStringLiteral("new%1.png").arg(i)));
    const MemoEditorDraftPtr result = draft->addAttachmentDrafts(offer);
    // Only a full draft returns itself. An empty offer to a draft with room still yields a new
    // object, so the pointer can't be used to tell whether a photo was added.
    QCOMPARE(result == draft, retainedCount + pickedCount == 3);
    QCOMPARE(result->addedAttachments().size(), expectedPicked);
    // Earlier picks keep their places at the front, and new ones follow them.
    QCOMPARE(pickedNames(*result).mid(0, pickedCount), pickedNames(*draft));
    // When not all fit, the offer is taken from its start, so new0.png is the first one added. The
    // check is skipped when nothing was added, as that index would then be past the end.
    if (expectedPicked > pickedCount)
        QCOMPARE(result->addedAttachments().at(pickedCount).fileName, QStringLiteral("new0.png"));
    QCOMPARE(result->content(), draft->content());
}

void TestMemoEditorDraft::canSubmit_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("expected");
    QTest::newRow("text") << QStringLiteral("우유") << 0 << true;
    QTest::newRow("emoji") << QStringLiteral("🎂") << 0 << true;
    QTest::newRow("empty with a photo") << QString() << 1 << true;
    QTest::newRow("white space only") << QStringLiteral(" \n\t ") << 0 << false;
    QTest::newRow("empty") << QString() << 0 << false;
}

// A draft can be submitted with some text left after trimming or with at least one photo. The
// string " \n\t " trims to nothing, so without a photo it's refused.
void TestMemoEditorDraft::canSubmit()
{
    QFETCH(QString, content);
    QFETCH(int, photos);
    QFETCH(bool, expected);
    const MemoEditorDraftPtr draft =
        MemoEditorDraft::create({.content = content, .addedAttachments = pickedList(photos)});
    QCOMPARE(draft->canSubmit(), expected);
    QCOMPARE(draft->normalizedContent(), content.trimmed());
}

// Derives four drafts from the same source. The reminder is still there in the third, after the
// schedule was changed and cleared in the first two, which shows that the source is never altered.
void TestMemoEditorDraft::scheduleChanges()
{
    const DateTime due = DateTime::local(2026, 3, 9);
    const DateTime reminder = DateTime::local(2026, 3, 9, 7);
    const MemoEditorDraftPtr draft = MemoEditorDraft::create({.content = QStringLiteral(" 메모 "),
                                                              .dueOn = due,
                                                              .remindAt = reminder,
                                                              .retainedAttachments = retainedList(1),
                                                              .addedAttachments = pickedList(1)});
    // Replaces the schedule as a whole: the reminder isn't named here, so it's dropped and not
    // carried over from the old due date. A caller who wants to keep it must pass it again.
    const MemoEditorDraftPtr moved = draft->withSchedule({.dueOn = due.addSeconds(86400)});
    QCOMPARE(moved->dueOn(), OptionalDateTime(due.addSeconds(86400)));
    QVERIFY(!moved->remindAt());
    // The spaces around the text survive, as trimming happens only in normalizedContent and the
    // typed text stays as it was.
    QCOMPARE(moved->content(), QStringLiteral(" 메모 "));
    QCOMPARE(moved->attachmentCount(), 2);

    const MemoEditorDraftPtr cleared = draft->clearSchedule();
    QVERIFY(!cleared->dueOn() && !cleared->remindAt());
    QCOMPARE(cleared->attachmentCount(), 2);

    const MemoEditorDraftPtr retyped = draft->withContent(QStringLiteral("새 글"));
    QCOMPARE(retyped->content(), QStringLiteral("새 글"));
    QCOMPARE(retyped->remindAt(), OptionalDateTime(reminder));

    const MemoEditorDraftPtr empty = draft->reset();
    QVERIFY(empty->content().isEmpty() && !empty->dueOn() && empty->attachmentCount() == 0);
}

void TestMemoEditorDraft::removeAttachmentAt_data()
{
    QTest::addColumn<bool>("retainedList");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("removes");
    // Each side holds two photos, so 0 and 1 are the valid indexes, while -1 and 2 lie just
    // outside at either end.
    for (const bool retainedSide : {false, true}) {
        const char* side = retainedSide ? "retained" : "added";
        QTest::addRow("%s: first", side) << retainedSide << 0 << true;
        QTest::addRow("%s: last", side) << retainedSide << 1 << true;
        QTest::addRow("%s: negative", side) << retainedSide << -1 << false;
        QTest::addRow("%s: count", side) << retainedSide << 2 << false;
    }
}

void TestMemoEditorDraft::removeAttachmentAt()
{
    // This local has the name of the helper function retainedList and hides it for the rest of the
    // method, so the photo lists below are spelled out.
    QFETCH(bool, retainedList);
    QFETCH(int, index);
    QFETCH(bool, removes);
    const MemoEditorDraftPtr source =
        retainedList ? MemoEditorDraft::create({.retainedAttachments = {retained("a"), retained("b")}})
                     : MemoEditorDraft::create({.addedAttachments = {picked("c.png"), picked("d.png")}});
    const MemoEditorDraftPtr result =
        retainedList ? source->removeRetainedAttachmentAt(index) : source->removeAddedAttachmentAt(index);
    QCOMPARE(result == source, !removes);
    // With an index out of range the result is the source itself, and the count check below would
    // fail.
    if (!removes)
        return;
    QCOMPARE(result->attachmentCount(), source->attachmentCount() - 1);
    // Looks at the photo that is left: removing index 0 of a and b leaves b, removing index 1
    // leaves a.
    if (retainedList)
        QCOMPARE(result->retainedAttachments().first().id, index == 0 ? QStringLiteral("b") : QStringLiteral("a"));
    else
        QCOMPARE(result->addedAttachments().first().fileName,
                 index == 0 ? QStringLiteral("d.png") : QStringLiteral("c.png"));
}

QTEST_GUILESS_MAIN(TestMemoEditorDraft)
#include "tst_memo_editor_draft.moc"
