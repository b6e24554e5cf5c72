#pragma once

#include <QWidget>

namespace orsel {

// The surface every bottom sheet of the OverlayHost lies on: white, with rounded top corners and a
// drag grip above the content. The content paints no ground of its own; use it only through
// OverlayHost::showBottomSheet.
class BottomSheetSurface final : public QWidget {
    Q_OBJECT

public:
    explicit BottomSheetSurface(QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
    QWidget* m_grip = nullptr;
};

}  // namespace orsel
