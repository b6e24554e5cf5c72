#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QPushButton;

namespace orsel {

// "새 방장 선택": a successor for every shared space the user owns, before the account can be
// deleted. Closes with the successor map, or without a result by its back button.
class OwnershipTransferPage final : public QWidget {
    Q_OBJECT

public:
    explicit OwnershipTransferPage(QList<AccountDeletionOwnedSpace> ownedSpaces, QWidget* parent = nullptr);

    [[nodiscard]] bool canContinue() const;

    [[nodiscard]] static std::optional<AccountSuccessors> resultOf(const std::optional<QVariant>& result);

private:
    QWidget* spaceChoice(const AccountDeletionOwnedSpace& space, QWidget* parent);
    void refresh();

    QList<AccountDeletionOwnedSpace> m_ownedSpaces;
    AccountSuccessors m_successorBySpaceId;
    QPushButton* m_continue = nullptr;
};

}  // namespace orsel
