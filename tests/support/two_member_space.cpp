/*
 * Points the application-support folder into the fixture's folder for two members sharing one
 * backend.
 */
#include "two_member_space.h"

#include "core/platform/application_support_folder.h"

namespace orsel::test {

TwoMemberSpace::TwoMemberSpace(QString spaceId) : spaceId(std::move(spaceId))
{
    setApplicationSupportFolderForTesting(fixture.folder.filePath(QStringLiteral("support")));
}

TwoMemberSpace::~TwoMemberSpace()
{
    // The fixture outlives this body, so both stores still have their backend and folder while
    // they close.
    alice.close();
    bora.close();
    setApplicationSupportFolderForTesting(QString());
}

void TwoMemberSpace::join(SyncedMemoMember& member, const QString& name, const QMap<QString, QString>& authorNames)
{
    member.join(fixture, accounts, name, spaceId, authorNames);
}

}  // namespace orsel::test
