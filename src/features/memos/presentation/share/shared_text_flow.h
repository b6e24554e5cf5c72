#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace orsel {

class MemoInboxPageState;
struct SharedMemoResult;

// Turns text shared from another application into a memo of the inbox page: it shows the share
// page over the inbox and saves what it returns through the gate's callback, or, without one, into
// the page's own store. It reads the page's space and the user's others from the page's state when
// text arrives, since a kept page may get new ones from its gate. Owned by the page.
class SharedTextFlow final : public QObject {
    Q_OBJECT

public:
    // What the flow does to the inbox page that owns it.
    struct Setup {
        // The page: the share page and its date sheet go over it.
        QWidget* page = nullptr;
        // The local time the date sheet offers reminders against.
        Clock clock;
        // Shows a failed save on the page.
        std::function<void(const std::exception&)> showError;
        // Takes the keyboard focus from the composer before the share page goes over it.
        std::function<void()> dismissInputFocus;
    };

    // state is that of the page in setup, which owns the flow.
    SharedTextFlow(const MemoInboxPageState& state, Setup setup);

    // What the share receiver hands over; starts the confirmation without waiting for it.
    void handleSharedText(const QString& text);
    QCoro::Task<> showShareConfirmation(QString text);

private:
    QCoro::Task<> save(SharedMemoResult result);

    const MemoInboxPageState& m_state;
    Setup m_setup;
};

}  // namespace orsel
