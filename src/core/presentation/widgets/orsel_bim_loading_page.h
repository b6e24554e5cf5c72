#pragma once

#include <QString>
#include <QWidget>

namespace orsel {

// The full-screen brand page shown while a signed-in user's spaces are first loaded.
class OrselBimLoadingPage final : public QWidget {
    Q_OBJECT

public:
    explicit OrselBimLoadingPage(QString message = QStringLiteral("공간을 준비하고 있어요"), QWidget* parent = nullptr);

    [[nodiscard]] QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
};

}  // namespace orsel
