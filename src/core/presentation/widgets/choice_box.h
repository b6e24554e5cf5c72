#pragma once

#include <QComboBox>

namespace orsel {

// A drop-down choice in the look of the theme's input fields (white, thin border, round corners)
// with a drop-down mark at its end, and its placeholder text drawn as a hint. Use it wherever a
// form offers a fixed list; it behaves like a QComboBox whose open list shows a few rows and
// scrolls. Its look, and that list, come from the theme's style sheet, so it belongs on a screen
// that has one.
class ChoiceBox final : public QComboBox {
    Q_OBJECT

public:
    explicit ChoiceBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMark(QPainter& painter) const;
};

}  // namespace orsel
