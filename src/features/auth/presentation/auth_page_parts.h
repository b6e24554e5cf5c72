#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

class QLabel;

namespace orsel {

class AuthIntro;
class CenteredScrollColumn;

// The scrolling page body of the sign-in screens: a column of at most 420 pixels, centred and
// aligned to the top.
[[nodiscard]] CenteredScrollColumn* authPageColumn(QWidget* parent);

// The sign-in and password pages: the page's ground and its scrolling column, which holds the
// brand and the intro at its top. Widgets go into the column after them.
struct AuthPageFrame {
    CenteredScrollColumn* page = nullptr;
    AuthIntro* intro = nullptr;
};
[[nodiscard]] AuthPageFrame buildAuthPageFrame(QWidget* screen, const QString& key);

// The brand image and the product name, side by side.
class AuthBrand final : public QWidget {
    Q_OBJECT

public:
    explicit AuthBrand(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_name = nullptr;
};

// A title and a grey text under it.
class AuthIntro final : public QWidget {
    Q_OBJECT

public:
    explicit AuthIntro(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

// One of the two mode tabs of the sign-in page: accent with a thick underline when selected,
// grey with a thin light underline otherwise.
class AuthModeButton final : public QAbstractButton {
    Q_OBJECT

public:
    AuthModeButton(const QString& label, const QString& key, QWidget* parent = nullptr);

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
};

// A flat text link: grey by default, accent for the links under a consent box.
class AuthTextLink final : public QPushButton {
    Q_OBJECT

public:
    enum class Tone { grey, accent };

    AuthTextLink(const QString& label, const QString& key, QWidget* parent = nullptr, Tone tone = Tone::grey);
};

// The outlined accent button of the sign-in screens, for the second action of a form.
[[nodiscard]] QPushButton* authOutlinedButton(const QString& label, const QString& key, int height, QWidget* parent);

// A short vertical line between two text links.
[[nodiscard]] QWidget* authLinkDivider(QWidget* parent);

// A bold section title and a grey explanation under it, as the setup page shows them.
[[nodiscard]] QLabel* authSectionTitle(const QString& text, QWidget* parent);
[[nodiscard]] QLabel* authSectionText(const QString& text, QWidget* parent);

}  // namespace orsel
