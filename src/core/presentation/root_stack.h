#pragma once

#include <QWidget>

namespace orsel {

class MessageBarHost;
class MessageBarModel;
class Navigator;
class OverlayHost;

// What every screen of a window stands on: the navigator of full-screen routes, the message bars
// floating over the routes, and the overlay layers above both: a modal sheet or dialog lies over
// a message bar, never under it. Screens find it with of().
class RootStack final : public QWidget {
    Q_OBJECT

public:
    explicit RootStack(QWidget* parent = nullptr);

    [[nodiscard]] static RootStack* of(const QWidget* widget);

    [[nodiscard]] Navigator* navigator() const { return m_navigator; }
    [[nodiscard]] OverlayHost* overlay() const { return m_overlay; }
    [[nodiscard]] MessageBarModel* messageBars() const { return m_messageBars; }
    // Places the shown message bar again, for a floor that came, went or moved.
    void placeMessageBars();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restack();

    Navigator* m_navigator = nullptr;
    OverlayHost* m_overlay = nullptr;
    MessageBarModel* m_messageBars = nullptr;
    MessageBarHost* m_messageBarHost = nullptr;
};

}  // namespace orsel
