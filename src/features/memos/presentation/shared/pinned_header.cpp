/*
 * Moves one header widget between its pinned layout and a scrolled one, with m_current telling
 * which layout holds it now.
 */
#include "features/memos/presentation/shared/pinned_header.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>

namespace orsel {

PinnedHeader::PinnedHeader(QBoxLayout* pinned, int index, QWidget* parent)
    : QWidget(parent), m_pinned(pinned), m_index(index), m_current(pinned)
{
    setObjectName(QStringLiteral("pinnedHeader"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    pinned->insertWidget(index, this);
}

void PinnedHeader::placeIn(QBoxLayout* scrolled)
{
    QBoxLayout* target = scrolled ? scrolled : m_pinned;
    if (target == m_current)
        return;
    // A new parent takes the focus away; typing goes on where it was.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Has to be read before the move, while the focused child can still be found.
    const bool holdsFocus = focused && isAncestorOf(focused);
    m_current->removeWidget(this);
    target->insertWidget(scrolled ? 0 : m_index, this);
    m_current = target;
    // Qt hides a widget whose parent changes, so it is shown again before the focus is restored.
    show();
    if (holdsFocus && focused)
        focused->setFocus(Qt::OtherFocusReason);
}

}  // namespace orsel
