/*
 * Checks the words that the auth screens show to a user: errors turned into friendly text, the
 * name of a signed-in user, and the complaint about a typed email address. Except for one plain
 * test, each check is a pair of methods: Qt Test runs the _data method first and then its partner
 * once for each row, which reads the columns by name with QFETCH. The functions are called
 * directly and their results compared at once, so rows share no state and can be added in any
 * order. Texts are compared whole, so a change of wording has to be made here too.
 */
#include "features/auth/domain/auth_failure.h"
#include "features/auth/domain/signed_in_user.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/spaces/domain/space_failure.h"

#include "patient_try.h"

#include <QTest>

#include <stdexcept>

using namespace orsel;

class TestAuthPresentationSupport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wordsAuthFailures_data();
    void wordsAuthFailures();
    void wordsSpaceFailuresExactly_data();
    void wordsSpaceFailuresExactly();
    void showsOtherErrorsAsTheyCame();
    void displayNameFallsBackInOrder_data();
    void displayNameFallsBackInOrder();
    void checksEmailAddresses_data();
    void checksEmailAddresses();
};

// The rows fix three rules: matching ignores case, an earlier pattern wins over a later one, and a
// message that matches nothing comes back unchanged.
void TestAuthPresentationSupport::wordsAuthFailures_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString wrongLogin = QStringLiteral("이메일 또는 비밀번호가 올바르지 않습니다.");
    QTest::newRow("credentials") << "Invalid login credentials" << wrongLogin;
    QTest::newRow("credentials upper case") << "INVALID LOGIN CREDENTIALS" << wrongLogin;
    // This message fits two patterns, the unconfirmed address and the rate limit. The confirmation
    // text is expected, so testing for the rate limit first would break this row.
    QTest::newRow("unconfirmed before rate limit")
        << "Email not confirmed (rate limit reached)" << QStringLiteral("가입 확인 메일의 버튼을 먼저 눌러주세요.");
    QTest::newRow("registered") << "User already registered"
                                << QStringLiteral("이미 가입된 이메일입니다. 로그인해주세요.");
    QTest::newRow("same password") << "New password should be different from the old password."
                                   << QStringLiteral("기존 비밀번호와 다른 비밀번호를 입력하세요.");
    // The number is taken from the message: 6 gives "6자 이상" here and 12 gives "12자 이상" in the next
    // row. That row also says "must be" in place of "should be", so neither the number nor the
    // verb may be fixed.
    QTest::newRow("length 6") << "Password should be at least 6 characters."
                              << QStringLiteral("비밀번호는 6자 이상 입력하세요.");
    QTest::newRow("length 12") << "password must be at least 12" << QStringLiteral("비밀번호는 12자 이상 입력하세요.");
    QTest::newRow("weak") << "Weak password" << QStringLiteral("추측하기 어려운 비밀번호를 입력하세요.");
    QTest::newRow("rate limit") << "Email rate limit exceeded"
                                << QStringLiteral("요청이 너무 많습니다. 잠시 후 다시 시도해주세요.");
    // Text that is already fit for the user passes through an AuthFailure untouched.
    QTest::newRow("own Korean text")
        << QStringLiteral("가입된 계정이 없습니다. 이메일 주소를 확인하거나 회원가입해주세요.")
        << QStringLiteral("가입된 계정이 없습니다. 이메일 주소를 확인하거나 회원가입해주세요.");
    // Case is ignored for matching only. The fallback has to return the message as received, not a
    // lower-cased copy, and keep characters that take two UTF-16 units.
    QTest::newRow("unknown keeps its case") << "Token Has Expired 🙈" << QStringLiteral("Token Has Expired 🙈");
    QTest::newRow("empty") << ""
                           << "";
}

// Passes the same failure once as an object and once inside an exception_ptr. Both ways have to
// recognise an AuthFailure and give the same words.
void TestAuthPresentationSupport::wordsAuthFailures()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(friendlyAuthError(AuthFailure(message)), shown);
    QCOMPARE(friendlyAuthError(std::make_exception_ptr(AuthFailure(message))), shown);
}

// Case matters here, unlike in the auth rows: "space owner required" is translated, while "Space
// owner required" comes back as it is.
void TestAuthPresentationSupport::wordsSpaceFailuresExactly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("invalid code") << "invalid or expired invite code"
                                  << QStringLiteral("초대 코드가 올바르지 않거나 만료되었습니다.");
    QTest::newRow("member") << "user already belongs to this space" << QStringLiteral("이미 참여한 공간입니다.");
    QTest::newRow("full") << "space member limit reached"
                          << QStringLiteral("이 공간은 참여 가능한 인원이 모두 찼습니다.");
    QTest::newRow("owner") << "space owner required"
                           << QStringLiteral("공간 관리자만 초대 코드를 새로 만들 수 있습니다.");
    QTest::newRow("other case is unknown") << "Space owner required"
                                           << "Space owner required";
    // The auth table does not apply to space failures.
    QTest::newRow("auth words") << "invalid login credentials"
                                << "invalid login credentials";
}

void TestAuthPresentationSupport::wordsSpaceFailuresExactly()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(friendlyAuthError(SpaceFailure(message)), shown);
}

void TestAuthPresentationSupport::showsOtherErrorsAsTheyCame()
{
    // The text is one that the auth rows translate, but the exception is a plain runtime_error.
    // The type of the error therefore decides whether a table is used, not the text alone.
    QCOMPARE(friendlyAuthError(std::runtime_error("invalid login credentials")),
             QStringLiteral("invalid login credentials"));
    // A null exception_ptr must not be rethrown, so it needs an answer of its own, which is an
    // empty string.
    QCOMPARE(friendlyAuthError(std::exception_ptr()), QString());
}

// A nickname wins over the other names in the metadata, these win over the part of the email
// before the at sign, and "나" is the last resort.
void TestAuthPresentationSupport::displayNameFallsBackInOrder_data()
{
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nickname first") << R"({"nickname":"하나","full_name":"김하나"})"
                                    << "a@b.c"
                                    << "하나";
    // A nickname of spaces counts as missing, and the name that is used loses its outer spaces, so
    // "  Kim " becomes "Kim".
    QTest::newRow("blank nickname, trimmed full name") << R"({"nickname":"  ","full_name":"  Kim "})"
                                                       << ""
                                                       << "Kim";
    // A nickname that is a JSON number is passed over; it is not shown as "5".
    QTest::newRow("display name") << R"({"nickname":5,"display_name":"🐶 멍"})"
                                  << ""
                                  << "🐶 멍";
    QTest::newRow("local part") << "{}"
                                << "ab@example.com"
                                << "ab";
    QTest::newRow("local part not trimmed") << "{}"
                                            << " ab@x@y.z"
                                            << " ab";
    // Without an at sign there is no local part, and the whole text is not taken in its place.
    QTest::newRow("no at sign") << "{}"
                                << "nobody"
                                << "나";
    QTest::newRow("nothing") << "{}"
                             << ""
                             << "나";
}

void TestAuthPresentationSupport::displayNameFallsBackInOrder()
{
    QFETCH(QString, metadata);
    QFETCH(QString, email);
    QFETCH(QString, shown);
    // An empty column stands for a user who has no email at all. The parsed metadata is
    // dereferenced directly, so each row has to hold JSON that parses.
    const SignedInUser user(QStringLiteral("user-1"), email.isEmpty() ? std::nullopt : std::optional<QString>(email),
                            *parseJson(metadata));
    QCOMPARE(userDisplayName(user), shown);
}

// An empty error means that the address is accepted. The refused rows need something before the at
// sign and a dot after it that is neither the first nor the last character of the domain.
void TestAuthPresentationSupport::checksEmailAddresses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("error");
    const QString invalid = QStringLiteral("이메일 주소를 확인하세요.");
    QTest::newRow("plain") << "member@example.com"
                           << "";
    QTest::newRow("unusual domain accepted") << "x@localhost.museum"
                                             << "";
    QTest::newRow("no dot after at") << "member@example" << invalid;
    QTest::newRow("starts with at") << "@example.com" << invalid;
    QTest::newRow("ends with dot") << "member@example." << invalid;
    QTest::newRow("dot right after at") << "member@.com" << invalid;
    QTest::newRow("empty") << "" << invalid;
    QTest::newRow("Korean") << "하나@예시.한국"
                            << "";
    QTest::newRow("typo with spaces and capitals")
        << "  Kim.Hana@GMAIL.CON "
        << QStringLiteral("이메일 주소를 확인하세요. kim.hana@gmail.com을(를) 입력하려던 건가요?");
    QTest::newRow("portal typo") << "a@naver.con"
                                 << QStringLiteral("이메일 주소를 확인하세요. a@naver.com을(를) 입력하려던 건가요?");
    // The right ending depends on the domain. The same ".con" leads to ".com" in the row above and
    // to ".net" here, so swapping one ending for the other is not enough.
    QTest::newRow("net typo") << "a@hanmail.con"
                              << QStringLiteral("이메일 주소를 확인하세요. a@hanmail.net을(를) 입력하려던 건가요?");
}

void TestAuthPresentationSupport::checksEmailAddresses()
{
    QFETCH(QString, input);
    QFETCH(QString, error);
    // An accepted address gives nullopt, which value_or turns into the empty text used in the
    // table.
    const std::optional<QString> result = emailAddressValidationError(input);
    QCOMPARE(result.value_or(QString()), error);
}

// No widget is created, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestAuthPresentationSupport)
#include "tst_auth_presentation_support.moc"
