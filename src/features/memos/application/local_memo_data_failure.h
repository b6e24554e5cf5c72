#pragma once

#include "core/util/app_failure.h"

namespace orsel {

// The user's local memo database could not be opened. The message is the cause for debug lines;
// damaged tells a file that failed its check on opening (left untouched) from one that could not be
// reached at all (a missing folder, a file locked or unreadable).
class LocalMemoDataFailure final : public AppFailure {
public:
    LocalMemoDataFailure(QString message, bool damaged) : AppFailure(std::move(message)), m_damaged(damaged) {}

    [[nodiscard]] bool isDamaged() const { return m_damaged; }

private:
    bool m_damaged = false;
};

}  // namespace orsel
