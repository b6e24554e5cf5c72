#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace orsel {

// Where other applications would hand text to the memo inbox.
class ShareReceiver {
public:
    using Handler = std::function<void(const QString& sharedText)>;
    virtual ~ShareReceiver() = default;
    virtual QCoro::Task<> start(Handler handler) = 0;
    virtual QCoro::Task<> dispose() = 0;
};

}  // namespace orsel
