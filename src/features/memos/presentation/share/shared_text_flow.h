#pragma once

#include "features/memos/domain/memo_space_destination.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace orsel {

class MemoInboxPage;
struct MemoInboxPageConfig;
struct SharedMemoResult;

// Turns text shared from another application into a memo of the inbox page: it shows the share
// page over the inbox and saves what it returns through the gate's callback, or, without one, into
// the page's own store. Owned by the page.
class SharedTextFlow final : public QObject {
    Q_OBJECT

public:
    // dismissInputFocus takes the keyboard focus from the composer before the page goes over it.
    SharedTextFlow(MemoInboxPage& page, std::function<void()> dismissInputFocus);

    // What the share receiver hands over; starts the confirmation without waiting for it.
    void handleSharedText(const QString& text);
    QCoro::Task<> showShareConfirmation(QString text);

    // The spaces the page offers: the gate's list, or the page's own space alone.
    [[nodiscard]] static QList<MemoSpaceDestination> destinationsFor(const MemoInboxPageConfig& config);

private:
    QCoro::Task<> save(SharedMemoResult result);

    MemoInboxPage& m_page;
    std::function<void()> m_dismissInputFocus;
};

}  // namespace orsel
