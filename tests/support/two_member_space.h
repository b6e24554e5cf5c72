#pragma once

#include "account_procedures.h"
#include "core/backend/backend_test_fixture.h"
#include "memo_procedures.h"
#include "synced_memo_member.h"

#include <QMap>
#include <QString>

namespace orsel::test {

// Two members' programs on one test backend that plays the account and memo contracts, for tests of
// what travels from one member to the other. The application-support folder points into the
// backend's folder while it lives; the members are closed before the backend goes.
struct TwoMemberSpace {
    explicit TwoMemberSpace(QString spaceId);
    ~TwoMemberSpace();
    TwoMemberSpace(const TwoMemberSpace&) = delete;
    TwoMemberSpace& operator=(const TwoMemberSpace&) = delete;

    // Signs member in as "<name>@example.com", makes it a member of the space and opens its store.
    void join(SyncedMemoMember& member, const QString& name, const QMap<QString, QString>& authorNames = {});

    const QString spaceId;
    BackendTestFixture fixture;
    AccountContract accounts{fixture.backend};
    MemoContract memos{fixture.backend};
    SyncedMemoMember alice;
    SyncedMemoMember bora;
};

}  // namespace orsel::test
