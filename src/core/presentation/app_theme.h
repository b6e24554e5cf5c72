#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace orsel {

// The one light theme of the application: palette, base font and the style sheet that gives the
// stock controls (dialog texts, inputs, buttons) their look.
struct AppTheme {
    QPalette palette;
    QFont font;
    QString styleSheet;
};

// "Malgun Gothic" on Windows, "Noto Sans CJK KR" elsewhere: both carry the Korean glyphs.
[[nodiscard]] QString appFontFamily();

// A font of the application family at a pixel size and weight.
[[nodiscard]] QFont appFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Gives a label or button its text colour through the palette; cheaper than a style sheet of its
// own, which makes every such widget restyle itself on its own.
void setTextColor(QWidget* widget, QRgb rgba);

// Fills a screen's own ground with a colour through the palette, for the same reason.
void setGroundColor(QWidget* widget, QRgb rgba);

[[nodiscard]] AppTheme buildAppTheme();

void applyAppTheme(QApplication& application, const AppTheme& theme);

}  // namespace orsel
