#include "core/presentation/app_theme.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/widgets/choice_box_style.h"

#include <QApplication>
#include <QWidget>

namespace orsel {
namespace {

// The drop-down choices wear the input fields' ground and border; the mark at their end is
// drawn by the widget itself, so the drop-down part is only room.
QString choiceBoxRules()
{
    const ChoiceBoxStyle& style = kChoiceBoxStyle;
    QString rules;
    // A list popup of a few rows that scrolls, opened with the current entry in view, rather than
    // the menu popup of the platform's style, which lists every entry at once.
    rules += QStringLiteral("orsel--ChoiceBox { background: %1; border: 1px solid %2; border-radius: %3px; "
                            "padding: 0 0 0 %4px; font-size: %5px; combobox-popup: 0; }\n")
                 .arg(cssColorWithAlpha(style.ground), cssColorWithAlpha(style.border))
                 .arg(style.radius)
                 .arg(style.sidePadding)
                 .arg(style.textSize);
    rules += QStringLiteral("orsel--ChoiceBox:focus { border: 1.5px solid %1; }\n"
                            "orsel--ChoiceBox:disabled { border: 1px solid %2; }\n")
                 .arg(cssColorWithAlpha(style.focusedBorder), cssColorWithAlpha(style.disabledBorder));
    rules += QStringLiteral("orsel--ChoiceBox::drop-down { border: none; width: %1px; }\n").arg(style.markRoom);
    rules += QStringLiteral("orsel--ChoiceBox QAbstractItemView { background: %1; border: 1px solid %2; outline: none; "
                            "selection-background-color: %3; selection-color: %4; }\n")
                 .arg(cssColorWithAlpha(style.ground), cssColorWithAlpha(style.listBorder),
                      cssColorWithAlpha(style.listSelection), cssColorWithAlpha(style.listSelectionText));
    return rules;
}

QString buildThemeStyleSheet()
{
    QString sheet;
    // Under a style sheet a scroll area's viewport and content fill with the application's window
    // colour rather than with the ground of the screen they are on, so they are clear and the
    // screen's own ground shows through; a view that wants a ground of its own sets it in its own
    // style sheet, which wins.
    sheet += QStringLiteral(
        "QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }\n");
    sheet +=
        QStringLiteral("QFrame[role=\"divider\"] { background: %1; max-height: 1px; min-height: 1px; border: none; }\n")
            .arg(cssColorWithAlpha(colors::kDivider));
    sheet +=
        QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: "
                       "10px; padding: 8px 10px; font-size: 14px; color: %3; selection-background-color: %4; }\n")
            .arg(cssColorWithAlpha(colors::kWhite), cssColorWithAlpha(colors::kInputBorder),
                 cssColorWithAlpha(colors::kOnSurface), cssColorWithAlpha(colors::kSelection));
    sheet += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1.5px solid %1; }\n")
                 .arg(cssColorWithAlpha(colors::kPrimary));
    sheet +=
        QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { border: 1px solid %1; }\n")
            .arg(cssColorWithAlpha(colors::kInputBorderDisabled));
    sheet += QStringLiteral("QLineEdit[error=\"true\"] { border: 1px solid %1; }\n"
                            "QLineEdit[error=\"true\"]:focus { border: 1.5px solid %1; }\n")
                 .arg(cssColorWithAlpha(colors::kInputError));
    sheet += QStringLiteral("QPushButton[kind=\"filled\"] { background: %1; color: %2; font-weight: 700; border: none; "
                            "border-radius: 10px; min-width: 64px; min-height: 46px; padding: 0 16px; }\n"
                            "QPushButton[kind=\"filled\"]:disabled { background: %3; color: %4; }\n")
                 .arg(cssColorWithAlpha(colors::kPrimary), cssColorWithAlpha(colors::kOnPrimary),
                      cssColorWithAlpha(colors::kButtonDisabled), cssColorWithAlpha(colors::kButtonDisabledText));
    // Beside a filled button, as its equal: the same height (the border counts outside the
    // minimum), a thin border instead of a ground.
    sheet += QStringLiteral("QPushButton[kind=\"outlined\"] { background: transparent; color: %1; font-weight: 600; "
                            "border: 1px solid %2; border-radius: 10px; min-width: 62px; min-height: 44px; "
                            "padding: 0 16px; }\n")
                 .arg(cssColorWithAlpha(colors::kDialogTitle), cssColorWithAlpha(colors::kOutlineVariant));
    sheet += choiceBoxRules();
    sheet += QStringLiteral("QPushButton[kind=\"text\"] { background: transparent; color: %1; font-weight: 600; "
                            "border: none; padding: 6px 10px; }\n")
                 .arg(cssColorWithAlpha(colors::kPrimary));
    return sheet;
}

}  // namespace

QString appFontFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Malgun Gothic");
#else
    return QStringLiteral("Noto Sans CJK KR");
#endif
}

QFont appFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font(appFontFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

void setTextColor(QWidget* widget, QRgb rgba)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color(rgba));
    widget->setPalette(palette);
}

void setGroundColor(QWidget* widget, QRgb rgba)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color(rgba));
    widget->setPalette(palette);
}

AppTheme buildAppTheme()
{
    AppTheme theme;
    QPalette& palette = theme.palette;
    const auto set = [&palette](QPalette::ColorRole role, QRgb rgba) { palette.setColor(role, color(rgba)); };
    set(QPalette::Window, colors::kScreenBackground);
    set(QPalette::WindowText, colors::kOnSurface);
    set(QPalette::Base, colors::kWhite);
    set(QPalette::AlternateBase, colors::kSurfaceContainerLow);
    set(QPalette::Text, colors::kOnSurface);
    set(QPalette::Button, colors::kSurface);
    set(QPalette::ButtonText, colors::kOnSurface);
    set(QPalette::Highlight, colors::kSelection);
    set(QPalette::HighlightedText, colors::kOnSurface);
    set(QPalette::Link, colors::kPrimary);
    set(QPalette::ToolTipBase, colors::kMessageBarBackground);
    set(QPalette::ToolTipText, colors::kWhite);
    set(QPalette::PlaceholderText, colors::kInputHint);
    set(QPalette::Mid, colors::kOutline);
    set(QPalette::Midlight, colors::kOutlineVariant);
    palette.setColor(QPalette::Disabled, QPalette::Text, color(colors::kButtonDisabledText));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(colors::kButtonDisabledText));

    theme.font = appFont(14);
    return theme;
}

void applyAppTheme(QApplication& application, const AppTheme& theme)
{
    application.setFont(theme.font);
    application.setPalette(theme.palette);
}

const QString& themeStyleSheet()
{
    static const QString sheet = buildThemeStyleSheet();
    return sheet;
}

void applyThemeStyleSheet(QWidget* screen)
{
    // A screen's own rules, where it has any, follow the theme's and so win over them.
    const QString own = screen->styleSheet();
    if (!own.startsWith(themeStyleSheet()))
        screen->setStyleSheet(themeStyleSheet() + own);
}

}  // namespace orsel
