/*
 * Turns failures, accounts and typed addresses into texts for the user. Errors are routed by their
 * dynamic type: AuthFailure messages are searched for known phrases, SpaceFailure messages must
 * match a known text exactly, and the rest goes to describeError(). Address checking normalizes
 * the input, tests its shape and then looks up its domain among known typos.
 */
#include "features/auth/presentation/auth_presentation_support.h"

#include "core/json/json.h"
#include "core/util/app_failure.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/domain/signed_in_user.h"
#include "features/spaces/domain/space_failure.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace orsel {
namespace {

// Misspelt domains seen in sign-ups, keyed in lower case.
const QHash<QString, QString>& emailDomainTypos()
{
    // Built on the first call and returned by reference, so an iterator and the end taken from
    // separate calls belong to the same table.
    static const QHash<QString, QString> typos{
        {QStringLiteral("gmail.comp"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmail.con"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmial.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("gamil.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("naver.con"), QStringLiteral("naver.com")},
        {QStringLiteral("hanmail.con"), QStringLiteral("hanmail.net")},
    };
    return typos;
}

QString friendlyAuthMessage(const QString& message)
{
    // The lower-cased copy serves matching only; an unrecognised message is returned in its
    // original case.
    const QString m = message.toLower();
    static const std::array<std::pair<QLatin1String, const char16_t*>, 5> leading{{
        {QLatin1String("invalid login credentials"), u"이메일 또는 비밀번호가 올바르지 않습니다."},
        {QLatin1String("email not confirmed"), u"가입 확인 메일의 버튼을 먼저 눌러주세요."},
        {QLatin1String("user already registered"), u"이미 가입된 이메일입니다. 로그인해주세요."},
        {QLatin1String("new password should be different"), u"기존 비밀번호와 다른 비밀번호를 입력하세요."},
        {QLatin1String("same password"), u"기존 비밀번호와 다른 비밀번호를 입력하세요."},
    }};
    // The first phrase found wins, in table order, before the later checks run.
    for (const auto& [needle, text] : leading) {
        if (m.contains(needle))
            return QString::fromUtf16(text);
    }
    // Keeps the number the service names: "Password should be at least 8 characters" captures 8,
    // which goes into the translated text.
    static const QRegularExpression minimumLength(QStringLiteral("password (?:should|must) be at least (\\d+)"));
    const QRegularExpressionMatch match = minimumLength.match(m);
    if (match.hasMatch())
        return QStringLiteral("비밀번호는 ") + match.captured(1) + QStringLiteral("자 이상 입력하세요.");
    if (m.contains(QLatin1String("weak password")))
        return QStringLiteral("추측하기 어려운 비밀번호를 입력하세요.");
    if (m.contains(QLatin1String("rate limit")))
        return QStringLiteral("요청이 너무 많습니다. 잠시 후 다시 시도해주세요.");
    return message;
}

QString friendlySpaceMessage(const QString& message)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("invalid or expired invite code"),
         QStringLiteral("초대 코드가 올바르지 않거나 만료되었습니다.")},
        {QStringLiteral("user already belongs to this space"), QStringLiteral("이미 참여한 공간입니다.")},
        {QStringLiteral("space member limit reached"), QStringLiteral("이 공간은 참여 가능한 인원이 모두 찼습니다.")},
        {QStringLiteral("space owner required"), QStringLiteral("공간 관리자만 초대 코드를 새로 만들 수 있습니다.")},
    };
    // Keys match only in full and in the same case; otherwise the second argument returns the
    // message itself.
    return texts.value(message, message);
}

}  // namespace

QString friendlyAuthError(const std::exception& error)
{
    // A pointer dynamic_cast gives null on a mismatch instead of throwing, so the types can be
    // tried in turn.
    if (const auto* failure = dynamic_cast<const AuthFailure*>(&error))
        return friendlyAuthMessage(failure->message());
    if (const auto* failure = dynamic_cast<const SpaceFailure*>(&error))
        return friendlySpaceMessage(failure->message());
    return describeError(error);
}

QString friendlyAuthError(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it gives an empty text instead.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return friendlyAuthError(failure);
    } catch (...) {
        // Whatever was thrown does not derive from std::exception, so it has no message to read.
        return QStringLiteral("unknown error");
    }
}

QString userDisplayName(const SignedInUser& user)
{
    // The order is the precedence, and blank values are skipped: a nickname of two spaces falls
    // through to full_name.
    for (const char* key : {"nickname", "full_name", "display_name"}) {
        const std::optional<QString> value = jsonString(user.metadata(), key);
        if (value && !value->trimmed().isEmpty())
            return value->trimmed();
    }
    if (user.email() && user.email()->contains(QLatin1Char('@')))
        return user.email()->section(QLatin1Char('@'), 0, 0);
    return QStringLiteral("나");
}

bool looksLikeEmail(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return at > 0 && at + 1 < dot && dot < text.size() - 1;
}

std::optional<QString> emailAddressValidationError(const QString& input)
{
    // Lower-casing also lets the domain match the table's lower-case keys.
    const QString address = input.trimmed().toLower();
    if (!looksLikeEmail(address))
        return QStringLiteral("이메일 주소를 확인하세요.");
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    // The domain must match a key whole: "gmail.con" leads to a suggestion of the same local part
    // at "gmail.com".
    const auto typo = emailDomainTypos().constFind(domain);
    if (typo != emailDomainTypos().cend())
        return QStringLiteral("이메일 주소를 확인하세요. ") + local + QLatin1Char('@') + *typo +
               QStringLiteral("을(를) 입력하려던 건가요?");
    // No value means no objection to the shape or the domain spelling; it does not show that the
    // mailbox exists.
    return std::nullopt;
}

}  // namespace orsel
