#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

namespace orsel {

// The body of the inbox page: a column centred at the top, in which the tab body sits with its
// insets. Placement only; the page fills the tab body.
class MemoInboxBody final : public QWidget {
    Q_OBJECT

public:
    explicit MemoInboxBody(QWidget* parent = nullptr);

    // Where the tab body goes in a body of size available.
    [[nodiscard]] static QRect tabBodyRect(QSize available, bool compact);

    void setCompact(bool compact);
    [[nodiscard]] QWidget* tabBody() const { return m_tabBody; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_tabBody = nullptr;
    bool m_compact = false;
};

}  // namespace orsel
