#pragma once

#include <QWidget>

class QLabel;

namespace orsel {

// The message an empty memo list shows, centred a little above the middle of the space left.
class CenteredEmptyMessage final : public QWidget {
    Q_OBJECT

public:
    explicit CenteredEmptyMessage(const QString& message, QWidget* parent = nullptr);

    [[nodiscard]] QString message() const;

private:
    QLabel* m_label = nullptr;
};

}  // namespace orsel
