/*
 * Tracks whether the terms are accepted and tells listeners when that changes. initialize and
 * acceptTerms share a pattern: copy the repository pointer, await it, store a failure locally, and
 * touch members again only after checking that the controller still lives. The report and block
 * calls bypass this state, and their exceptions go straight to the caller.
 */
#include "features/moderation/application/moderation_controller.h"

#include <QPointer>

namespace orsel {
namespace {

// The order matters: the pointer is null once the controller is destroyed, and only a live one may
// be asked whether it is disposed.
bool isGone(const QPointer<ModerationController>& self)
{
    return !self || self->isDisposed();
}

}  // namespace

ModerationController::ModerationController(std::shared_ptr<ModerationRepository> repository, QObject* parent)
    : ChangeNotifier(parent), m_repository(std::move(repository))
{
}

ModerationController::~ModerationController() = default;

QCoro::Task<> ModerationController::initialize()
{
    if (isDisposed())
        co_return;
    QPointer<ModerationController> self(this);
    // The coroutine's own shared_ptr keeps the repository alive during the await, even if the
    // controller dies meanwhile.
    auto repository = m_repository;
    m_error = nullptr;
    std::optional<bool> accepted;
    std::exception_ptr failure;
    try {
        accepted = co_await repository->hasAcceptedCurrentTerms();
    } catch (...) {
        failure = std::current_exception();
    }
    if (isGone(self))
        co_return;
    // Empty after a failure, in which case the previous answer stays.
    if (accepted)
        m_termsAccepted = *accepted;
    m_error = failure;
    // Set after a failure too: it means that the check has finished, not that it succeeded.
    m_initialized = true;
    notifyListeners();
}

QCoro::Task<bool> ModerationController::acceptTerms()
{
    if (m_acceptingTerms || isDisposed())
        co_return false;
    QPointer<ModerationController> self(this);
    auto repository = m_repository;
    m_acceptingTerms = true;
    m_error = nullptr;
    notifyListeners();
    std::exception_ptr failure;
    try {
        co_await repository->acceptCurrentTerms();
    } catch (...) {
        failure = std::current_exception();
    }
    // The members are off limits here, but the local failure still tells the caller how the
    // request ended.
    if (isGone(self))
        co_return !failure;
    if (!failure)
        m_termsAccepted = true;
    m_error = failure;
    m_acceptingTerms = false;
    notifyListeners();
    co_return !failure;
}

QCoro::Task<> ModerationController::reportUser(UserReport report)
{
    auto repository = m_repository;
    co_await repository->reportUser(std::move(report));
}

QCoro::Task<> ModerationController::reportMemo(MemoReport report)
{
    auto repository = m_repository;
    co_await repository->reportMemo(std::move(report));
}

QCoro::Task<> ModerationController::blockUser(QString userId)
{
    auto repository = m_repository;
    co_await repository->blockUser(std::move(userId));
}

QCoro::Task<> ModerationController::unblockUser(QString userId)
{
    auto repository = m_repository;
    co_await repository->unblockUser(std::move(userId));
}

QCoro::Task<QList<BlockedUser>> ModerationController::loadBlockedUsers()
{
    auto repository = m_repository;
    co_return co_await repository->loadBlockedUsers();
}

}  // namespace orsel
