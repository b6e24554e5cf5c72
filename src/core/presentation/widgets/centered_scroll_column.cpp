/*
 * Nests a column between two stretches inside a resizable scroll area, so spare width becomes
 * equal side margins while excess height scrolls. The canvas carries the padding, which therefore
 * scrolls with the content.
 */
#include "core/presentation/widgets/centered_scroll_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

CenteredScrollColumn::CenteredScrollColumn(int maxWidth, QMargins padding, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport's width, which gives the stretches room to share: with a
    // maximum of 400 and no padding, a viewport 600 wide leaves 100 on each side.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto* canvas = new QWidget(m_scroll);
    m_scroll->setWidget(canvas);
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    row->addStretch(1);
    m_columnWidget = new QWidget(canvas);
    m_columnWidget->setMaximumWidth(maxWidth);
    m_columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column takes all the room up to its maximum; the stretches share what is left.
    row->addWidget(m_columnWidget, 1000, Qt::AlignTop);
    row->addStretch(1);
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

}  // namespace orsel
