/*
 * Neither operation waits for anything, and the handler given to start() is dropped.
 */
#include "core/platform/method_channel_share_receiver.h"

namespace orsel {

QCoro::Task<> MethodChannelShareReceiver::start(Handler)
{
    co_return;
}

QCoro::Task<> MethodChannelShareReceiver::dispose()
{
    m_handler = nullptr;
    co_return;
}

}  // namespace orsel
