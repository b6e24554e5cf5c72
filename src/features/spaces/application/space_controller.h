#pragma once

#include "core/async/change_notifier.h"
#include "features/spaces/domain/shared_space.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace orsel {

class SpaceRepository;
class SpaceSelectionStore;

// The observable list of the signed-in user's spaces with the selected space and the new-memo
// counts, which drop at once when the user sees a new memo and are reconciled with the backend's
// counts on every load. Loads may overlap; only the newest result is applied, and nothing is
// applied after dispose.
class SpaceController final : public ChangeNotifier {
    Q_OBJECT

public:
    SpaceController(std::shared_ptr<SpaceRepository> repository, std::shared_ptr<SpaceSelectionStore> selectionStore,
                    QString userId, QString userName, QObject* parent = nullptr);
    ~SpaceController() override;

    [[nodiscard]] const QString& userId() const { return m_userId; }
    [[nodiscard]] const QString& userName() const { return m_userName; }
    // None until the first successful load.
    [[nodiscard]] const std::optional<QList<SharedSpace>>& spaces() const { return m_spaces; }
    [[nodiscard]] const std::optional<QString>& selectedSpaceId() const { return m_selectedSpaceId; }
    // The selected space, or the first listed one when the selection is not listed.
    [[nodiscard]] std::optional<SharedSpace> selectedSpace() const;
    // The failure of the first load or of ensuring the personal space.
    [[nodiscard]] std::exception_ptr error() const { return m_error; }

    QCoro::Task<> initialize(std::optional<QString> initialSpaceId);
    // The retry after a failed load: the whole start again when it stopped before the membership
    // stream (the personal space could not be made), so that the stream is not missing for the
    // rest of the session; otherwise a reload. Never fails.
    QCoro::Task<> retry(std::optional<QString> preferredSpaceId = std::nullopt);
    // Never fails: a failure is shown as error before the first list and only logged after it.
    QCoro::Task<> refresh(std::optional<QString> preferredSpaceId = std::nullopt);
    void selectSpace(const QString& spaceId);
    void acknowledgeNewMemo(const QString& spaceId);
    QCoro::Task<CreatedSpace> createSpace(QString name);
    // The id of the joined space.
    QCoro::Task<QString> joinSpace(QString inviteCode);
    QCoro::Task<> leaveSpace(QString spaceId);
    // A new invite code for the space.
    QCoro::Task<QString> inviteTo(QString spaceId);
    void updateUserName(const QString& name);
    void dispose() override;

private:
    [[nodiscard]] QList<SharedSpace> reconcileNewMemoCounts(const QList<SharedSpace>& loaded);
    QCoro::Task<> persistSelectedSpace();

    std::shared_ptr<SpaceRepository> m_repository;
    std::shared_ptr<SpaceSelectionStore> m_selectionStore;
    QString m_userId;
    QString m_userName;
    std::unique_ptr<QObject> m_membershipSubscription;
    std::optional<QList<SharedSpace>> m_spaces;
    std::optional<QString> m_selectedSpaceId;
    std::exception_ptr m_error;
    int m_refreshGeneration = 0;
    bool m_starting = false;
    // New memos seen here that the backend's count may not reflect yet, and the backend's count
    // when they were last reconciled.
    QHash<QString, int> m_acknowledgedNewMemos;
    QHash<QString, int> m_newMemoBaselines;
};

}  // namespace orsel
