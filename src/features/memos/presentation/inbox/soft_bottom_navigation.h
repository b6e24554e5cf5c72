#pragma once

#include <QWidget>

#include <functional>

namespace orsel {

// The four tabs of the inbox ("메모", "달력", "완료", "공간") along the bottom of the page.
class SoftBottomNavigation final : public QWidget {
    Q_OBJECT

public:
    explicit SoftBottomNavigation(std::function<void(int)> onSelected, QWidget* parent = nullptr);

    void setSelectedIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> m_onSelected;
    int m_selected = 0;
    QList<QWidget*> m_destinations;
};

}  // namespace orsel
