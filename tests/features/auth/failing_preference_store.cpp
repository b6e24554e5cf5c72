/*
 * Produces preference tasks that end in a PreferenceStoreFailure; only async() succeeds, handing
 * out a new object whose own methods then fail.
 */
#include "failing_preference_store.h"

namespace orsel::test {
namespace {

[[noreturn]] void fail()
{
    throw PreferenceStoreFailure(QStringLiteral("disk unavailable"));
}

class FailingAsyncPreferences final : public AsyncPreferences {
public:
    QCoro::Task<std::optional<QString>> getString(QString) override
    {
        fail();
        // Never reached, but co_return is what makes this a coroutine: the exception is kept in
        // the task and comes out at co_await. Without it the call itself would throw.
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<bool>> getBool(QString) override
    {
        fail();
        co_return std::nullopt;
    }
    QCoro::Task<> setString(QString, QString) override
    {
        fail();
        co_return;
    }
    QCoro::Task<> setBool(QString, bool) override
    {
        fail();
        co_return;
    }
    QCoro::Task<> remove(QString) override
    {
        fail();
        co_return;
    }
};

}  // namespace

QCoro::Task<std::shared_ptr<PreferenceCache>> FailingPreferenceStore::cache()
{
    fail();
    co_return std::shared_ptr<PreferenceCache>();
}

std::shared_ptr<AsyncPreferences> FailingPreferenceStore::async()
{
    return std::make_shared<FailingAsyncPreferences>();
}

}  // namespace orsel::test
