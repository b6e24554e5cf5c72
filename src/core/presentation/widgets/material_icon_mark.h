#pragma once

#include <QColor>
#include <QWidget>

namespace orsel {

// One icon of the embedded Material font as a fixed-size widget, for the marks that head a screen
// or lead a line of text. Buttons take their icons through materialIcon() instead.
class MaterialIconMark final : public QWidget {
    Q_OBJECT

public:
    MaterialIconMark(char32_t icon, QRgb color, int size, QWidget* parent = nullptr);

    [[nodiscard]] char32_t icon() const { return m_icon; }
    void setIcon(char32_t icon, QRgb color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    QRgb m_color;
    int m_size;
};

}  // namespace orsel
