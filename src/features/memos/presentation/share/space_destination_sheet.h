#pragma once

#include "features/memos/domain/memo_space_destination.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

namespace orsel {

// The bottom sheet in which the share page's space is chosen: one row per space, the chosen one
// marked. Closes with the tapped space, or nothing on "닫기"; use it through
// showSpaceDestinationSheet.
class SpaceDestinationSheet final : public QWidget {
    Q_OBJECT

public:
    SpaceDestinationSheet(QList<MemoSpaceDestination> destinations, QString selectedSpaceId, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // The sheet closed with the space at index (also when not shown in an overlay, for tests).
    void chosen(int index);

private:
    QWidget* buildRows();
    void choose(int index);

    QList<MemoSpaceDestination> m_destinations;
    QString m_selectedSpaceId;
    QWidget* m_title = nullptr;
    QWidget* m_rows = nullptr;
};

// Opens the sheet over context's window.
QCoro::Task<std::optional<MemoSpaceDestination>>
showSpaceDestinationSheet(QWidget* context, QList<MemoSpaceDestination> destinations, QString selectedSpaceId);

}  // namespace orsel
