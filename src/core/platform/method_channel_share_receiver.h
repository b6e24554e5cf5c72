#pragma once

#include "core/platform/share_receiver.h"

namespace orsel {

// The share receiver of this platform: sharing text into the application does not exist on the
// desktop, so start() registers nothing and no text ever arrives.
class MethodChannelShareReceiver final : public ShareReceiver {
public:
    QCoro::Task<> start(Handler handler) override;
    QCoro::Task<> dispose() override;

private:
    Handler m_handler;
};

}  // namespace orsel
