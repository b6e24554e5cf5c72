#pragma once

#include <QObject>

namespace orsel {

// Base of every observable controller and store: listeners connect to changed() and the owner
// calls dispose() once. After dispose nothing is announced any more.
class ChangeNotifier : public QObject {
    Q_OBJECT

public:
    explicit ChangeNotifier(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool isDisposed() const { return m_disposed; }

    // Releases the notifier's resources; subclasses extend it and call the base last.
    virtual void dispose();

Q_SIGNALS:
    void changed();

protected:
    void notifyListeners();

private:
    bool m_disposed = false;
};

}  // namespace orsel
