#pragma once

#include <QLineEdit>

class QAction;

namespace orsel {

// The text input of the sign-in screens (authInputDecoration): a white rounded box whose label
// sits inside while the box is empty and floats onto the top edge once it has focus or text.
class AuthTextField final : public QLineEdit {
    Q_OBJECT

public:
    enum class Kind { text, code };

    AuthTextField(const QString& label, const QString& key, QWidget* parent = nullptr, Kind kind = Kind::text);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] bool isLabelFloating() const;

    // An end icon that shows and hides the characters, with the tooltips of the sign-in screens.
    void addPasswordToggle(const QString& key);
    [[nodiscard]] QAction* passwordToggle() const { return m_toggle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateToggle();

    QString m_label;
    QAction* m_toggle = nullptr;
};

}  // namespace orsel
