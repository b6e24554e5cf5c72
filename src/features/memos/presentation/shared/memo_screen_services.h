#pragma once

#include "core/platform/platform_ports.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace orsel {

class MemoAttachmentCache;
class MemoPhotoDecoder;
class MessageBarModel;

// What the memo screens need from the page that shows them. The page makes one and hands it down
// explicitly to every screen and deep piece (tabs, lists, rows, links, photos, pushed pages); each
// holder shares ownership, so a piece that outlives its page never reads freed services. The
// pointers are borrowed from the gates and ports, which outlive every page of the space.
struct MemoScreenServices {
    // The page's ports, as the gates handed them. Required of them: the clock, the local time
    // every screen draws against, and on a page the timers that long presses and delays run on.
    // Without a launcher links report that they cannot be opened; without downloads the photos
    // that are only at their download address show the placeholder.
    PlatformPorts ports;
    // The page's message bars; null once the page went.
    std::function<MessageBarModel*()> messageBars;
    // The user's photo cache; the demonstration inbox has none.
    MemoAttachmentCache* attachmentCache = nullptr;
    // The page's space: photos are only read from its own folder of the cache.
    QString spaceId;
    // Decodes the page's photos once each; a piece given none decodes for itself.
    std::shared_ptr<MemoPhotoDecoder> photoDecoder;

    // The current local time; throws std::logic_error without a clock, since a screen drawn
    // against a guessed time shows wrong days.
    [[nodiscard]] DateTime now() const;
};

using MemoScreenServicesPtr = std::shared_ptr<const MemoScreenServices>;

// Opens a memo link in the external browser; a refusal or failure shows "링크를 열 수 없습니다."
// on the page's message bars while context lives.
QCoro::Task<> openMemoLink(QWidget* context, MemoScreenServicesPtr services, QUrl url);

}  // namespace orsel
