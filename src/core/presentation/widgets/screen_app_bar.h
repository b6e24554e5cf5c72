#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace orsel {

// The bar at the top of a full-screen route: an optional leading button, the title and trailing
// buttons. Use it for secondary screens and the sign-in flow; the inbox has its own app bar.
class ScreenAppBar final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenAppBar(const QString& title, QWidget* parent = nullptr);

    // The title stays second from the left: leading buttons go before it, trailing ones after.
    QToolButton* addLeadingButton(char32_t icon, const QString& toolTip, const QString& key);
    QToolButton* addTrailingButton(char32_t icon, const QString& toolTip, const QString& key);
    // A trailing action named by a word ("저장") rather than an icon.
    QPushButton* addTrailingTextButton(const QString& label, const QString& key);

    [[nodiscard]] QLabel* title() const { return m_title; }

private:
    QToolButton* makeButton(char32_t icon, const QString& toolTip, const QString& key);

    QHBoxLayout* m_row = nullptr;
    QLabel* m_title = nullptr;
};

}  // namespace orsel
