#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

// The e-mail last used on this computer, to prefill the sign-in form.
class RecentAccountStore {
public:
    virtual ~RecentAccountStore() = default;

    // The stored e-mail trimmed, or none when absent or blank.
    virtual QCoro::Task<std::optional<QString>> readEmail() = 0;
    // Stores the e-mail trimmed and lower-cased; a blank e-mail writes nothing.
    virtual QCoro::Task<> writeEmail(QString email) = 0;
    virtual QCoro::Task<> clear() = 0;
};

}  // namespace orsel
