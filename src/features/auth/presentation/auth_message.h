#pragma once

#include "core/presentation/material_icons.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace orsel {

// An icon-and-text row of the sign-in screens, aligned to the top: the outlined error icon for
// errors, other icons for notices. The text is shown as plain text.
class AuthMessage final : public QWidget {
    Q_OBJECT

public:
    explicit AuthMessage(const QString& key, QWidget* parent = nullptr, char32_t icon = icons::kErrorOutline);

    void setMessage(const QString& text, QRgb color);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] char32_t icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    QColor m_color;
    QLabel* m_text = nullptr;
};

}  // namespace orsel
