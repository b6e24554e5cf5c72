#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace orsel {

enum class SpaceMemberAction { report, block };

// The bottom sheet of another member's actions: the member's name over "멤버 관리", then
// "사용자 신고" and "사용자 차단" as offered. An entry closes the sheet with its action.
class SpaceMemberActionsSheet final : public QWidget {
    Q_OBJECT

public:
    struct Offer {
        bool report = false;
        bool block = false;
    };

    SpaceMemberActionsSheet(const QString& displayName, Offer offer, QWidget* parent = nullptr);

Q_SIGNALS:
    // An entry was chosen (also when not shown in an overlay, for tests).
    void chosen(orsel::SpaceMemberAction action);

private:
    void finish(SpaceMemberAction action);
};

// Opens the sheet over context's window; nothing when it was dismissed.
QCoro::Task<std::optional<SpaceMemberAction>> showSpaceMemberActionsSheet(QWidget* context, QString displayName,
                                                                          SpaceMemberActionsSheet::Offer offer);

}  // namespace orsel
