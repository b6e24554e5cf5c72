#pragma once

#include "core/time/clock.h"
#include "features/memos/presentation/shared/memo_inbox_space.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace orsel {

class MemoStore;
struct SharedMemoResult;

// Turns text shared from another application into a memo of the inbox page: it shows the share
// page over the inbox and saves what it returns through the gate's callback, or, without one, into
// the page's own store. Owned by the page.
class SharedTextFlow final : public QObject {
    Q_OBJECT

public:
    // What the flow reads from and does to the inbox page that owns it.
    struct Setup {
        // The page: the share page and its date sheet go over it.
        QWidget* page = nullptr;
        // The page's space and the user's others, read when text arrives: a kept page may get
        // new ones from its gate.
        std::function<const MemoInboxSpace&()> space;
        // The local time the date sheet offers reminders against.
        Clock clock;
        // Where the memo goes without the gate's callback: the page's own store.
        MemoStore* store = nullptr;
        // Shows a failed save on the page.
        std::function<void(const std::exception&)> showError;
        // Takes the keyboard focus from the composer before the share page goes over it.
        std::function<void()> dismissInputFocus;
    };

    explicit SharedTextFlow(Setup setup);

    // What the share receiver hands over; starts the confirmation without waiting for it.
    void handleSharedText(const QString& text);
    QCoro::Task<> showShareConfirmation(QString text);

private:
    QCoro::Task<> save(SharedMemoResult result);

    Setup m_setup;
};

}  // namespace orsel
