/*
 * Swaps a push button's label for a child loading indicator and back. The indicator pointer is
 * itself the busy state, and m_label keeps the label while the button's own text is blank, so
 * label() and setLabel() work during a busy spell. Being busy does not disable the button.
 */
#include "core/presentation/widgets/busy_button.h"

#include "core/presentation/widgets/orsel_bim_loading_indicator.h"

namespace orsel {
namespace {

QString buttonSheet(const BusyButtonStyle& style)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; "
                          "padding: 0 16px; }\n"
                          "QPushButton:disabled { background: %4; color: %5; }")
        .arg(cssColorWithAlpha(style.background), cssColorWithAlpha(style.text), QString::number(style.radius),
             cssColorWithAlpha(style.disabledBackground), cssColorWithAlpha(style.disabledText));
}

}  // namespace

BusyButton::BusyButton(const QString& label, const BusyButtonStyle& style, QWidget* parent)
    : QPushButton(label, parent), m_style(style), m_label(label)
{
    setFixedHeight(style.height);
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setPixelSize(qRound(style.textSize));
    font.setWeight(style.weight);
    setFont(font);
    setStyleSheet(buttonSheet(style));
}

void BusyButton::setBusy(bool busy)
{
    if (busy == isBusy())
        return;
    if (busy) {
        QPushButton::setText(QString());
        m_indicator = new OrselBimLoadingIndicator(color(m_style.indicatorColor), m_style.indicatorSize, this);
        // No resize comes with the switch, so the new child is centred here, and it needs an
        // explicit show() because its parent may already be visible.
        placeIndicator();
        m_indicator->show();
    } else {
        // Deleting clears the QPointer, which is what turns isBusy() false again.
        delete m_indicator;
        QPushButton::setText(m_label);
    }
}

void BusyButton::setLabel(const QString& label)
{
    m_label = label;
    if (!isBusy())
        QPushButton::setText(label);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeIndicator();
}

void BusyButton::placeIndicator()
{
    if (!m_indicator)
        return;
    const QSize size = m_indicator->size();
    // An indicator 22 pixels high in a button of 56 sits at y = 17.
    m_indicator->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

}  // namespace orsel
