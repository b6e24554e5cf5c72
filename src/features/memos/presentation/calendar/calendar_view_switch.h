#pragma once

#include <QWidget>

#include <functional>

namespace orsel {

// How the calendar tab shows its memos: on the month grid with one day's memos under it, or as
// one list grouped by due day.
enum class CalendarViewMode { calendar, list };

// One half of the view switch: an icon and a label, drawn raised on white while selected.
class CalendarViewButton final : public QWidget {
    Q_OBJECT

public:
    CalendarViewButton(char32_t icon, QString label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QString label() const { return m_label; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    char32_t m_icon;
    QString m_label;
    bool m_selected = false;
    std::function<void()> m_onTap;
};

// The two equal buttons "달력" and "목록" on a light grey track.
class CalendarViewSwitch final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarViewSwitch(std::function<void(CalendarViewMode)> onChanged, QWidget* parent = nullptr);

    void setMode(CalendarViewMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(CalendarViewMode)> m_onChanged;
    CalendarViewMode m_mode = CalendarViewMode::calendar;
    CalendarViewButton* m_month = nullptr;
    CalendarViewButton* m_list = nullptr;
};

}  // namespace orsel
