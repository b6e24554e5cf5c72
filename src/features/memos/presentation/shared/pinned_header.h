#pragma once

#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

namespace orsel {

// The controls above a tab's scrolled view (the composer and what goes with it): pinned above the
// view while the tab has room for them and for the view's least height, and at the top of the
// view's scrolled content when it has not, so that a low window scrolls them with the view
// instead of cutting them. Not for a view that never scrolls.
class PinnedHeader final : public QWidget {
    Q_OBJECT

public:
    // The header takes its pinned place at index of pinned, whose widget is parent.
    PinnedHeader(QBoxLayout* pinned, int index, QWidget* parent);

    // Where the header's controls go.
    [[nodiscard]] QVBoxLayout* column() const { return m_column; }
    // Moves the header to the top of scrolled (a column of a scroll area's content), or back to
    // its pinned place for null. The keyboard focus inside it stays where it was.
    void placeIn(QBoxLayout* scrolled);

private:
    QBoxLayout* m_pinned;
    int m_index;
    QBoxLayout* m_current;
    QVBoxLayout* m_column = nullptr;
};

}  // namespace orsel
