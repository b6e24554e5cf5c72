#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace orsel::test {

// The widget with key that is shown in window: screens on their way out are hidden.
inline QWidget* shownIn(const QWidget& window, const QString& key)
{
    for (QWidget* widget : window.findChildren<QWidget*>(key)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A left click in the middle of widget, as a person taps it.
inline void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace orsel::test
