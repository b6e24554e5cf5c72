#include "app/two_member_programs.h"
#include "await_task.h"
#include "core/presentation/widgets/elided_label.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/space/space_management_tab.h"
#include "patient_try.h"
#include "shown_text.h"

#include <QLabel>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Looks like markup; a name is always shown as it was written.
const QString kHanaName = QStringLiteral("김하나 <b>방장</b>");

void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

template <typename T = QWidget> T* findIn(const AppProgram& program, const QString& key)
{
    return program.window->findChild<T*>(key);
}

// The space tab of the program's inbox, chosen through the bottom navigation as a person does.
SpaceManagementTab* openSpaceTab(const AppProgram& program)
{
    click(findIn(program, QStringLiteral("bottomDestination-3")));
    if (!QTest::qWaitFor([&] { return program.inbox() && program.inbox()->findChild<SpaceManagementTab*>(); }, 60000))
        return nullptr;
    return program.inbox()->findChild<SpaceManagementTab*>();
}

bool lists(const QList<MemoSpaceDestination>& destinations, const QString& spaceId)
{
    return std::any_of(destinations.cbegin(), destinations.cend(),
                       [&](const MemoSpaceDestination& destination) { return destination.spaceId == spaceId; });
}

}  // namespace

// Two members of one shared space, each in a program of their own, through the space tab and the
// gate chain against the loopback backend.
class TestSpaceManagementTabEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void blockedMembersMemosNoLongerShow();
    void ownerDeletingTheAccountHandsTheSpaceToTheSuccessor();

private:
    std::unique_ptr<TwoMemberPrograms> m_f;
};

void TestSpaceManagementTabEndToEnd::init()
{
    m_f = std::make_unique<TwoMemberPrograms>(kHanaName);
}

void TestSpaceManagementTabEndToEnd::cleanup()
{
    m_f->quitBoth();
    m_f.reset();
}

void TestSpaceManagementTabEndToEnd::blockedMembersMemosNoLongerShow()
{
    m_f->startBoth();
    NewMemo memo{QStringLiteral("하나가 쓴 메모"), {}, {}, {}};
    awaitTask(m_f->hana->inbox()->controller()->addMemo(std::move(memo)));
    QTRY_VERIFY_PATIENT(m_f->dure->shows(QStringLiteral("하나가 쓴 메모")));

    SpaceManagementTab* tab = openSpaceTab(*m_f->dure);
    QVERIFY(tab);
    auto* name = tab->findChild<ElidedLabel*>(QStringLiteral("spaceMemberName-") + m_f->hanaId);
    QVERIFY(name);
    QCOMPARE(name->fullText(), kHanaName);
    QCOMPARE(shownText(name), name->text());
    QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("spaceMemberMarks-") + m_f->hanaId)->text(),
             QStringLiteral("방장"));
    QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("spaceMemberMarks-") + m_f->dureId)->text(), QStringLiteral("나"));

    click(tab->findChild<QWidget*>(QStringLiteral("spaceMember-") + m_f->hanaId));
    QTRY_VERIFY_PATIENT(findIn(*m_f->dure, QStringLiteral("blockSpaceMember")));
    click(findIn(*m_f->dure, QStringLiteral("blockSpaceMember")));
    QTRY_VERIFY_PATIENT(findIn(*m_f->dure, QStringLiteral("confirmBlockSpaceMember")));
    auto* title = findIn<QLabel>(*m_f->dure, QStringLiteral("orselBimConfirmTitle"));
    QCOMPARE(shownText(title), kHanaName + QStringLiteral("님을 차단할까요?"));
    click(findIn(*m_f->dure, QStringLiteral("confirmBlockSpaceMember")));

    // The blocker left the space they shared: its inbox and its memos are gone for good.
    QTRY_VERIFY_PATIENT(m_f->dure->inbox() && !m_f->dure->showsInboxOf(m_f->space));
    QTRY_VERIFY_PATIENT(!lists(m_f->dure->inbox()->config().space.destinations, m_f->space));
    QVERIFY(!m_f->dure->shows(QStringLiteral("하나가 쓴 메모")));
    QCOMPARE(m_f->server->backend.rows(QStringLiteral("user_blocks")).size(), 1u);
    // And the one blocked sees the member gone once the list is fetched again.
    m_f->hana->returnToForeground();
    QTRY_COMPARE_PATIENT(m_f->hana->inbox()->config().space.members.size(), 1);
}

void TestSpaceManagementTabEndToEnd::ownerDeletingTheAccountHandsTheSpaceToTheSuccessor()
{
    m_f->startBoth();
    const QList<AccountDeletionOwnedSpace> owned = m_f->hana->inbox()->config().account.ownedSpaces;
    QCOMPARE(owned.size(), 1);
    QCOMPARE(owned[0].spaceId(), m_f->space);

    // As the deletion screens hand it over: every owned space to the member who takes it.
    const auto deleteAccount = m_f->hana->inbox()->config().account.onDeleteAccount;
    const QMap<QString, QString> successors{{m_f->space, m_f->dureId}};
    QVERIFY(awaitTask(deleteAccount(successors)));
    QCOMPARE(m_f->accounts->roleOf(m_f->space, m_f->dureId), std::optional<QString>(QStringLiteral("owner")));
    QVERIFY(!m_f->accounts->roleOf(m_f->space, m_f->hanaId));
    QTRY_VERIFY_PATIENT(findIn(*m_f->hana, QStringLiteral("emailInput")));

    QTRY_VERIFY_PATIENT(m_f->dure->showsInboxOf(m_f->space) && m_f->dure->inbox()->config().space.isOwner);
    SpaceManagementTab* tab = openSpaceTab(*m_f->dure);
    QVERIFY(tab);
    QTRY_COMPARE_PATIENT(tab->config().members.size(), 1);
    QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("spaceMemberMarks-") + m_f->dureId)->text(),
             QStringLiteral("나 · 방장"));
    QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("leaveSpaceButtonLabel"))->text(),
             QStringLiteral("공간 종료하고 나가기"));
}

QTEST_MAIN(TestSpaceManagementTabEndToEnd)
#include "tst_space_management_tab_end_to_end.moc"
