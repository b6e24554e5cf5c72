#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace orsel {

// Code points of the Material icon font embedded in the application.
namespace icons {
inline constexpr char32_t kRemove = 0xe15b;
inline constexpr char32_t kCropSquare = 0xe3c6;
inline constexpr char32_t kFilterNone = 0xe3e0;
inline constexpr char32_t kClose = 0xe5cd;
inline constexpr char32_t kPushPin = 0xf10d;
inline constexpr char32_t kOpenInFull = 0xf1ce;
inline constexpr char32_t kCloseFullscreen = 0xf1cf;
inline constexpr char32_t kCalendarToday = 0xe935;
inline constexpr char32_t kEventBusy = 0xe615;
inline constexpr char32_t kInfo = 0xe88e;
inline constexpr char32_t kDelete = 0xe872;
inline constexpr char32_t kLock = 0xe897;
inline constexpr char32_t kGroup = 0xe7ef;
inline constexpr char32_t kSettings = 0xe8b8;
inline constexpr char32_t kArrowDropDown = 0xe5c5;
inline constexpr char32_t kCheck = 0xe5ca;
inline constexpr char32_t kAddCircleOutline = 0xe148;
inline constexpr char32_t kPersonOutline = 0xe7ff;
inline constexpr char32_t kListBulleted = 0xe241;
inline constexpr char32_t kCalendarMonth = 0xebcc;
inline constexpr char32_t kCheckCircleOutline = 0xe92d;
inline constexpr char32_t kErrorOutline = 0xe001;
inline constexpr char32_t kVisibility = 0xe8f4;
inline constexpr char32_t kVisibilityOff = 0xe8f5;
inline constexpr char32_t kMarkEmailRead = 0xf18c;
inline constexpr char32_t kVolunteerActivism = 0xea70;
inline constexpr char32_t kOpenInNew = 0xe89e;
inline constexpr char32_t kCloudOff = 0xe2c1;
inline constexpr char32_t kPersonSearch = 0xf106;
inline constexpr char32_t kSchedule = 0xe8b5;
inline constexpr char32_t kContentCopy = 0xe14d;
inline constexpr char32_t kLogout = 0xe9ba;
inline constexpr char32_t kArrowBack = 0xe5c4;
inline constexpr char32_t kAdd = 0xe145;
inline constexpr char32_t kArrowForward = 0xe5c8;
inline constexpr char32_t kEventAvailable = 0xe614;
inline constexpr char32_t kNotifications = 0xe7f4;
inline constexpr char32_t kEdit = 0xe3c9;
inline constexpr char32_t kFlag = 0xe153;
inline constexpr char32_t kNotificationsActive = 0xe7f7;
inline constexpr char32_t kTask = 0xe2e6;
inline constexpr char32_t kAddPhoto = 0xe43e;
inline constexpr char32_t kChevronRight = 0xe5cc;
inline constexpr char32_t kCheckCircle = 0xe86c;
inline constexpr char32_t kNotes = 0xe26c;
inline constexpr char32_t kSwapVert = 0xe8d5;
inline constexpr char32_t kExpandLess = 0xe5ce;
inline constexpr char32_t kExpandMore = 0xe5cf;
inline constexpr char32_t kChevronLeft = 0xe5cb;
inline constexpr char32_t kDragIndicator = 0xe945;
inline constexpr char32_t kDeleteForever = 0xe92b;
inline constexpr char32_t kPersonOff = 0xe510;
inline constexpr char32_t kPersonAdd = 0xe7fe;
inline constexpr char32_t kManageAccounts = 0xf02e;
inline constexpr char32_t kBlock = 0xe14b;
inline constexpr char32_t kDescription = 0xe873;
inline constexpr char32_t kPrivacyTip = 0xf0dc;
inline constexpr char32_t kHelpOutline = 0xe8fd;
inline constexpr char32_t kPeople = 0xe7fb;
inline constexpr char32_t kExitToApp = 0xe879;
inline constexpr char32_t kPerson = 0xe7fd;
inline constexpr char32_t kMoreVert = 0xe5d4;
}  // namespace icons

enum class IconStyle { filled, outlined };

// Registers the embedded icon font with the font database once, for widgets that want the icons
// as a QFont; answers its family name (empty when it failed to load). The painting below reads
// the embedded font directly and does not need it.
QString materialIconFamily();

// Draws one icon centred in rect. The outlined style strokes the glyph's contour, for icons whose
// font has only the filled form.
void paintMaterialIcon(QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color, qreal pixelSize,
                       IconStyle style = IconStyle::filled);

// The icon as a QIcon for stock widgets (menus, tool buttons).
QIcon materialIcon(char32_t codePoint, const QColor& color, int pixelSize, IconStyle style = IconStyle::filled);

}  // namespace orsel
