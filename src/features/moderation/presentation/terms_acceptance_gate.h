#pragma once

#include "core/platform/service_page_opener.h"
#include "core/presentation/keyed_slot.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orsel {

class ModerationController;
class ModerationRepository;

// Between the sign-in and the spaces: owns the signed-in user's ModerationController, waits until
// the acceptance of the current terms is known, shows the terms page until they are accepted and
// then what the builder makes. The app gate makes one per user.
class TermsAcceptanceGate final : public QWidget {
    Q_OBJECT

public:
    // Makes the screen behind the terms, in parent, with this gate's controller.
    using Builder = std::function<QWidget*(ModerationController& controller, QWidget* parent)>;

    TermsAcceptanceGate(std::shared_ptr<ModerationRepository> repository, Builder builder,
                        ServicePageOpener servicePages, QWidget* parent = nullptr);
    // The screen behind the terms goes first, then the controller.
    ~TermsAcceptanceGate() override;

    [[nodiscard]] ModerationController& controller() const { return *m_controller; }
    [[nodiscard]] QWidget* content() const { return m_slot.current(); }

private:
    void rebuild();

    std::unique_ptr<ModerationController> m_controller;
    Builder m_builder;
    ServicePageOpener m_servicePages;
    KeyedSlot m_slot;
};

}  // namespace orsel
