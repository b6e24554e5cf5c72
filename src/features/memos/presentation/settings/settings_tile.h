#pragma once

#include <QAbstractButton>

#include <optional>

class QLabel;

namespace orsel {

class MaterialIconMark;

// One row of the settings and account pages: a leading icon, a title with an optional second
// line and a trailing mark. Its tap is the button's clicked signal.
class SettingsTile final : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        char32_t icon = 0;
        QString title;
        std::optional<QString> subtitle;
        bool external = false;
        bool muted = false;
        bool destructive = false;
        bool showChevron = false;
    };

    SettingsTile(const QString& key, Look look, QWidget* parent = nullptr);

    [[nodiscard]] const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTones();

    Look m_look;
    MaterialIconMark* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

// The grey line that introduces a section of rows.
[[nodiscard]] QLabel* settingsSectionLabel(const QString& text, QWidget* parent);
// The thin line between two rows.
[[nodiscard]] QWidget* settingsDivider(QWidget* parent);

}  // namespace orsel
