/*
 * Asks for consent to the terms and sends the acceptance through the controller. The constructor
 * builds the page from top to bottom and connects the checkbox, the button and the controller's
 * change signal. Ticking the box sets m_agreed, pressing the button starts acceptTerms, and both
 * the checkbox and the controller lead to refresh, the one place that derives the state of the
 * widgets. The page does not navigate away after success; it just reflects what the controller
 * reports.
 */
#include "features/moderation/presentation/service_terms_acceptance_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "core/presentation/widgets/busy_button.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/moderation/presentation/terms_style.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orsel {
namespace {

// A full-width row that opens a service page: its label, and the open-in-new mark at the end.
class PageLinkRow final : public QAbstractButton {
public:
    // The label is stored as the button's text, which paintEvent draws itself.
    PageLinkRow(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kTermsStyle.linkRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TermsStyle& style = kTermsStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The hover state is read at paint time, so the enter and leave handlers below only need
        // to request a repaint.
        if (underMouse())
            painter.fillRect(rect(), color(colors::kSurfaceContainerLow));
        painter.setFont(appFont(style.linkSize, QFont::Medium));
        painter.setPen(color(style.linkText));
        // In a row 300 wide the text may run from 4 to 260 and the mark from 268 to 288, leaving 8
        // between them and 12 at the end. Dividing by 2.0 centres the mark in odd heights too: 51
        // gives 15.5.
        painter.drawText(rect().adjusted(4, 0, -40, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintMaterialIcon(painter, QRectF(width() - 32, (height() - 20) / 2.0, 20, 20), icons::kOpenInNew,
                          color(style.linkMark), 20);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

}  // namespace

ServiceTermsAcceptancePage::ServiceTermsAcceptancePage(ModerationController& controller, ServicePageOpener servicePages,
                                                       QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_servicePages(std::move(servicePages))
{
    const TermsStyle& style = kTermsStyle;
    setObjectName(QStringLiteral("termsAcceptancePage"));
    setGroundColor(this, style.pageBackground);
    applyThemeStyleSheet(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ScreenAppBar(QStringLiteral("서비스 이용 안내"), this));
    auto* page = new CenteredScrollColumn(
        style.columnMaxWidth, QMargins(style.sidePadding, style.topPadding, style.sidePadding, style.bottomPadding),
        this);
    layout->addWidget(page, 1);
    QVBoxLayout* column = page->column();
    QWidget* host = page->columnWidget();

    column->addWidget(new MaterialIconMark(icons::kVolunteerActivism, style.accent, style.iconSize, host));
    column->addSpacing(style.iconGap);
    column->addWidget(plainTextLabel(QStringLiteral("서로 편안하게 사용하는 공간을 만들어요"), style.headlineSize,
                                     QFont::Bold, style.headline, host));
    column->addSpacing(style.headlineGap);
    column->addWidget(
        plainTextLabel(QStringLiteral("오르셀빔에서는 불법 정보, 괴롭힘, 위협이나 다른 사람에게 불쾌감을 "
                                      "주는 내용을 작성할 수 없습니다. 문제가 있는 메모와 사용자는 앱에서 "
                                      "신고할 수 있어요."),
                       style.bodySize, QFont::Normal, style.body, host));
    column->addSpacing(style.bodyGap);
    column->addWidget(pageLink(QStringLiteral("서비스 이용약관"), QStringLiteral("termsOfServiceLink"),
                               QStringLiteral("/terms"), host));
    auto* divider = new QFrame(host);
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);
    column->addWidget(pageLink(QStringLiteral("개인정보처리방침"), QStringLiteral("privacyPolicyLink"),
                               QStringLiteral("/privacy"), host));
    column->addSpacing(style.consentGap);

    // m_agreed mirrors the box and starts out matching an unticked one, so the button needs a
    // deliberate tick first.
    m_consent = new AccentCheckBox(QStringLiteral("이용약관과 콘텐츠 운영 기준에 동의합니다."), host);
    m_consent->setObjectName(QStringLiteral("acceptTermsCheckbox"));
    connect(m_consent, &QCheckBox::toggled, this, [this](bool checked) {
        m_agreed = checked;
        refresh();
    });
    column->addWidget(m_consent);
    column->addSpacing(8);
    // Created once with fixed text; refresh shows or hides it, so the controller's own error text
    // does not appear here.
    m_error = plainTextLabel(QStringLiteral("동의를 저장하지 못했습니다. 잠시 후 다시 시도해주세요."), style.errorSize,
                             QFont::Normal, style.error, host);
    m_error->setObjectName(QStringLiteral("termsAcceptanceError"));
    column->addWidget(m_error);
    column->addSpacing(style.buttonGap);
    m_acceptButton = new BusyButton(QStringLiteral("동의하고 시작하기"), kPrimaryBusyButtonStyle, host);
    m_acceptButton->setObjectName(QStringLiteral("acceptTermsButton"));
    connect(m_acceptButton, &QPushButton::clicked, this, [this] {
        // Checked again at the click, although refresh also disables the button: the controller
        // may be gone, and a running acceptance must not be started twice.
        if (m_controller && m_agreed && !m_controller->isAcceptingTerms()) {
            // The controller is passed as a parameter, not captured. Parameters are copied into
            // the coroutine frame, while captures would stay in the lambda object, which is
            // destroyed when this block ends.
            auto accept = [](QPointer<ModerationController> controller) -> QCoro::Task<> {
                co_await controller->acceptTerms();
            };
            startWithoutWaiting(accept(m_controller), QStringLiteral("Terms acceptance failed: "));
        }
    });
    column->addWidget(m_acceptButton);
    column->addStretch(1);

    // With this page as the receiver, Qt drops the connection when either side is destroyed.
    connect(&controller, &ChangeNotifier::changed, this, &ServiceTermsAcceptancePage::refresh);
    // Sets the first state: button disabled, error hidden unless the controller already holds one.
    // It touches the checkbox, the error label and the button, so it has to come after all three
    // are created.
    refresh();
}

QWidget* ServiceTermsAcceptancePage::pageLink(const QString& label, const QString& key, const QString& path,
                                              QWidget* parent)
{
    auto* row = new PageLinkRow(label, parent);
    row->setObjectName(key);
    // The path is captured by value, because the reference parameter is no longer valid when the
    // click comes.
    connect(row, &QAbstractButton::clicked, this, [this, path] { openServicePage(path); });
    return row;
}

void ServiceTermsAcceptancePage::openServicePage(const QString& path)
{
    // A browser that cannot be opened is not reported here.
    auto open = [](ServicePageOpener opener, QString page) -> QCoro::Task<> { co_await opener.open(page); };
    // The coroutine gets its own copies of the opener and the path, so it can finish after the
    // page is closed.
    startWithoutWaiting(open(m_servicePages, path), QStringLiteral("Service page could not be opened: "));
}

void ServiceTermsAcceptancePage::refresh()
{
    // Without a controller this counts as not accepting, and the error stays hidden.
    const bool accepting = m_controller && m_controller->isAcceptingTerms();
    // The tick cannot be withdrawn while the acceptance is being sent.
    m_consent->setEnabled(!accepting);
    // A retry hides the message at once, since acceptTerms clears the error and notifies before it
    // contacts the backend.
    m_error->setVisible(m_controller && m_controller->error() != nullptr);
    m_acceptButton->setBusy(accepting);
    m_acceptButton->setEnabled(m_agreed && !accepting);
}

}  // namespace orsel
