#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace orsel {

// The names the profile form gives back, both trimmed; the nickname may be empty.
struct ProfileDraft {
    QString fullName;
    QString nickname;

    static constexpr int kFullNameMaxLength = 50;
    static constexpr int kNicknameMaxLength = 20;

    // None when the trimmed name is empty: a profile always has a name.
    [[nodiscard]] static std::optional<ProfileDraft> from(const QString& fullName, const QString& nickname);
};

// The first user-perceived character of the trimmed name, or "나" for an empty one: the letter of
// the account's round avatar.
[[nodiscard]] QString avatarLetter(const QString& displayName);

}  // namespace orsel

Q_DECLARE_METATYPE(orsel::ProfileDraft)
