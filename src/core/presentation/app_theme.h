#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace orsel {

// The one light theme of the application: palette and base font.
struct AppTheme {
    QPalette palette;
    QFont font;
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

// The style sheet that gives the stock controls of a screen their look: inputs, drop-down choices
// (ChoiceBox), buttons with a "kind" property ("filled", "outlined", "text") and frames with the
// "divider" role.
[[nodiscard]] const QString& themeStyleSheet();

// Gives a screen (a pushed page, an overlay, a gate's page) the theme's style sheet, which its
// descendants inherit. It is set per screen rather than on the application: a style sheet on the
// application makes every widget, the inbox's included, draw through the style-sheet style.
void applyThemeStyleSheet(QWidget* screen);

}  // namespace orsel
