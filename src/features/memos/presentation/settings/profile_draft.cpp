/*
 * Turns raw name input into what the profile shows and saves: a trimmed draft and an avatar
 * letter.
 */
#include "features/memos/presentation/settings/profile_draft.h"

#include <QTextBoundaryFinder>

namespace orsel {

std::optional<ProfileDraft> ProfileDraft::from(const QString& fullName, const QString& nickname)
{
    const QString name = fullName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return ProfileDraft{name, nickname.trimmed()};
}

QString avatarLetter(const QString& displayName)
{
    const QString name = displayName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("나");
    // Grapheme boundaries keep an emoji or a letter with combining marks whole, where left(1)
    // could split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

}  // namespace orsel
