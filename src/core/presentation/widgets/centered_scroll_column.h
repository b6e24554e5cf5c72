#pragma once

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace orsel {

// A scrolling page body holding one column of limited width, centred and aligned to the top, as
// forms are laid out. Widgets go into column(), with columnWidget() as their parent.
class CenteredScrollColumn final : public QWidget {
    Q_OBJECT

public:
    CenteredScrollColumn(int maxWidth, QMargins padding, QWidget* parent = nullptr);

    [[nodiscard]] QVBoxLayout* column() const { return m_column; }
    [[nodiscard]] QWidget* columnWidget() const { return m_columnWidget; }

private:
    QScrollArea* m_scroll = nullptr;
    QWidget* m_columnWidget = nullptr;
    QVBoxLayout* m_column = nullptr;
};

}  // namespace orsel
