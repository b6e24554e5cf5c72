/*
 * Seeds one test backend with two accounts in a shared space and drives one program per account
 * against it. The constructor creates both accounts and the space before it builds the programs,
 * startBoth brings them to that space one after the other, and quitBoth lets their requests finish
 * before it closes them. The support folder lies inside the server's folder, so it is set after
 * the server is made and reset before the server goes.
 */
#include "app/two_member_programs.h"

#include "core/platform/application_support_folder.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/moderation/domain/service_terms.h"
#include "patient_try.h"

#include <QDir>
#include <QTest>

namespace orsel::test {

TwoMemberPrograms::TwoMemberPrograms(const QString& hanaName)
{
    server = std::make_unique<BackendTestFixture>();
    accounts = std::make_unique<AccountContract>(server->backend);
    memos = std::make_unique<MemoContract>(server->backend);
    const QString support = server->folder.filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    setApplicationSupportFolderForTesting(support);
    const Json accepted{{"terms_version", kCurrentTermsVersion.toStdString()},
                        {"terms_accepted_at", "2026-08-10T00:00:00Z"}};
    Json hanaMetadata = accepted;
    hanaMetadata["full_name"] = hanaName.toStdString();
    Json dureMetadata = accepted;
    dureMetadata["full_name"] = "이두레";
    hanaId = server->backend.createUser(kHanaEmail, AppProgram::kPassword, hanaMetadata);
    dureId = server->backend.createUser(kDureEmail, AppProgram::kPassword, dureMetadata);
    space = accounts->addSpace(QStringLiteral("우리 공간"), hanaId);
    accounts->addMember(space, dureId);
    hana = std::make_unique<AppProgram>(*server, QStringLiteral("hana"));
    dure = std::make_unique<AppProgram>(*server, QStringLiteral("dure"));
}

TwoMemberPrograms::~TwoMemberPrograms()
{
    // The programs were built on the server, so they go first; closing one that quitBoth has
    // already closed does nothing.
    hana.reset();
    dure.reset();
    memos.reset();
    accounts.reset();
    setApplicationSupportFolderForTesting(QString());
    server.reset();
}

void TwoMemberPrograms::quitBoth()
{
    for (const AppProgram* program : {hana.get(), dure.get()}) {
        // Skips a program that is already closed or has no client, so a second call is harmless.
        if (program && program->client)
            QTRY_COMPARE_PATIENT(program->client->requestsInFlight(), 0);
    }
    hana.reset();
    dure.reset();
}

void TwoMemberPrograms::startBoth(std::unique_ptr<ToastLibrary> hanaToasts)
{
    for (const auto& [program, email] : {std::pair{hana.get(), kHanaEmail}, std::pair{dure.get(), kDureEmail}}) {
        // The toasts can be moved only once: Hana's turn takes them, Dure's passes null.
        program->start(program == hana.get() ? std::move(hanaToasts) : nullptr);
        program->signIn(email);
        QTRY_VERIFY_PATIENT(program->inbox());
        program->inbox()->config().space.onSelectSpace(space);
        QTRY_VERIFY_PATIENT(program->showsInboxOf(space));
    }
}

}  // namespace orsel::test
