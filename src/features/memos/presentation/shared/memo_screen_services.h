#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

class QWidget;

namespace orsel {

class MessageBarModel;
class UrlLauncher;

// What the deep pieces of the memo screens (links, rows, sheets) need from the page, found through
// their parents like the photo cache: the browser launcher, the page's message bars and its clock.
struct MemoScreenServices {
    UrlLauncher* urlLauncher = nullptr;
    std::function<MessageBarModel*()> messageBars;
    Clock clock;

    // The services stay owned by the caller and must outlive root.
    static void install(QWidget* root, const MemoScreenServices* services);
    // The services of the nearest root above widget, or null.
    [[nodiscard]] static const MemoScreenServices* of(const QWidget* widget);
    // The clock of the nearest services; throws std::logic_error when widget has none above it,
    // since a screen drawn against a guessed time shows wrong days.
    [[nodiscard]] static Clock clockOf(const QWidget* widget);
};

// Opens a memo link in the external browser; a refusal or failure shows "링크를 열 수 없습니다."
// while context lives.
QCoro::Task<> openMemoLink(QWidget* context, QUrl url);

}  // namespace orsel
