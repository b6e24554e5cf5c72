#pragma once

#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QString>

namespace orsel {

// The message bars of the settings screens, 4 seconds each, on the page's bars while it lives.
namespace settings_bars {
inline const QString kProfileSaved = QStringLiteral("프로필을 저장했습니다.");
inline const QString kProfileNotSaved = QStringLiteral("프로필을 저장하지 못했습니다.");
inline const QString kAccountNotDeleted = QStringLiteral("계정을 삭제하지 못했습니다. 잠시 후 다시 시도해주세요.");
inline const QString kUnblockFailed = QStringLiteral("차단을 해제하지 못했습니다.");

void show(const MemoScreenServicesPtr& services, const QString& text);
}  // namespace settings_bars

}  // namespace orsel
