#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace orsel {

// Marks a bar along the bottom of a page (the inbox's bottom navigation) as the floor that
// message bars float above while it shows, so that a message never hides it. Not for controls
// that scroll: a message bar may float over content a person can scroll from under it.
class MessageBarFloor final : public QObject {
    Q_OBJECT

public:
    // The marker is a child of widget and goes with it.
    static MessageBarFloor* mark(QWidget* widget);

    [[nodiscard]] QWidget* widget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageBarFloor(QWidget* widget);
};

}  // namespace orsel
