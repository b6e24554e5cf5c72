#pragma once

#include "account_procedures.h"
#include "app/app_program.h"
#include "core/backend/backend_test_fixture.h"
#include "memo_procedures.h"

#include <memory>

namespace orsel::test {

// Two members of one shared space against one loopback backend, each with a program of their
// own: Hana owns "우리 공간" and Dure is a member. Both have accepted the current terms.
struct TwoMemberPrograms {
    explicit TwoMemberPrograms(const QString& hanaName = QStringLiteral("김하나"));
    // Closes the programs that are still open, then the backend; call quitBoth first.
    ~TwoMemberPrograms();

    // Both programs signed in and showing the shared space; hanaToasts, when given, are Hana's.
    void startBoth(std::unique_ptr<ToastLibrary> hanaToasts = nullptr);
    // As a person quits: waits until neither program has a request on its way, so that nothing a
    // program started outlives the parts it answers to, then closes both.
    void quitBoth();

    static inline const QString kHanaEmail = QStringLiteral("hana@example.com");
    static inline const QString kDureEmail = QStringLiteral("dure@example.com");

    std::unique_ptr<BackendTestFixture> server;
    std::unique_ptr<AccountContract> accounts;
    std::unique_ptr<MemoContract> memos;
    std::unique_ptr<AppProgram> hana;
    std::unique_ptr<AppProgram> dure;
    QString hanaId;
    QString dureId;
    QString space;
};

}  // namespace orsel::test
