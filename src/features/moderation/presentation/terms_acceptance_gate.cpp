/*
 * Shows one of three views in a single slot: a loading indicator, the terms page, or the widget
 * the builder makes. The choice is worked out afresh from the controller's state at construction
 * and on each of its change signals, so the gate moves on when the controller does.
 */
#include "features/moderation/presentation/terms_acceptance_gate.h"

#include "core/presentation/app_theme.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/moderation/presentation/service_terms_acceptance_page.h"
#include "features/moderation/presentation/terms_style.h"

#include <QVBoxLayout>

namespace orsel {
namespace {

QWidget* loadingView(QWidget* parent)
{
    const TermsStyle& style = kTermsStyle;
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("termsLoadingView"));
    setGroundColor(view, style.pageBackground);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(new OrselBimLoadingIndicator(color(style.accent), style.loadingIndicatorSize, view), 0,
                      Qt::AlignCenter);
    return view;
}

}  // namespace

TermsAcceptanceGate::TermsAcceptanceGate(std::shared_ptr<ModerationRepository> repository, Builder builder,
                                         ServicePageOpener servicePages, QWidget* parent)
    : QWidget(parent), m_controller(std::make_unique<ModerationController>(std::move(repository))),
      m_builder(std::move(builder)), m_servicePages(std::move(servicePages)), m_slot(this)
{
    setObjectName(QStringLiteral("termsAcceptanceGate"));
    // Connected before initialize starts, so a change it signals is not missed.
    connect(m_controller.get(), &ChangeNotifier::changed, this, &TermsAcceptanceGate::rebuild);
    startWithoutWaiting(m_controller->initialize(), QStringLiteral("Terms acceptance could not be read: "));
    // Fills the slot at once instead of waiting for the first signal.
    rebuild();
}

TermsAcceptanceGate::~TermsAcceptanceGate()
{
    // The views were built with a reference to the controller, so they go before it is disposed.
    m_slot.destroyNow();
    // A change signalled during dispose would otherwise run rebuild and fill the slot again.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    m_controller->dispose();
}

void TermsAcceptanceGate::rebuild()
{
    // Asked first, since an unaccepted state means nothing before the acceptance has been read.
    if (!m_controller->isInitialized()) {
        m_slot.show(QStringLiteral("loading"), loadingView);
        return;
    }
    if (m_controller->termsAccepted()) {
        m_slot.show(QStringLiteral("accepted"), [this](QWidget* parent) { return m_builder(*m_controller, parent); });
        return;
    }
    m_slot.show(QStringLiteral("terms"), [this](QWidget* parent) {
        return new ServiceTermsAcceptancePage(*m_controller, m_servicePages, parent);
    });
}

}  // namespace orsel
