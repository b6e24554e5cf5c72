#pragma once

#include <QCheckBox>

namespace orsel {

// A check box drawn in the application's accent colour, box in front of its one-line title.
// Use it for consents and settings in forms; it behaves exactly like a QCheckBox.
class AccentCheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit AccentCheckBox(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orsel
