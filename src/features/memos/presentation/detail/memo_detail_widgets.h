#pragma once

#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include <QRgb>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace orsel {

// Small pieces the detail page's parts share.

// A round, borderless icon button with a tooltip that is also its accessible name.
[[nodiscard]] QToolButton* detailIconButton(char32_t icon, const QString& toolTip, int side, int iconSide,
                                            QWidget* parent, QRgb iconColor = 0);
// The destructive "삭제" question the page asks before it deletes the memo or an item.
[[nodiscard]] ConfirmDialogOptions detailDeleteQuestion(QString title, QString message, QString confirmKey);
// A hairline across the width.
[[nodiscard]] QWidget* detailDivider(QWidget* parent);
// A small accent icon followed by bold accent text, one line of the header's schedule.
[[nodiscard]] QWidget* detailMetaLine(char32_t icon, const QString& text, QWidget* parent);

}  // namespace orsel
