/*
 * Builds a page whose body follows the controller: a loading indicator while the recent account is
 * being restored, then either the remembered e-mail with two actions or a hint that none was
 * found. The constructor sets up the fixed app bar and an empty body, and each change notification
 * clears and refills that body through refresh(). An action button goes through answer(), which
 * pops the page with a selection, while the back button pops it without one.
 */
#include "features/auth/presentation/account_recovery_page.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/busy_button.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/auth_page_parts.h"
#include "features/auth/presentation/auth_style.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

AccountRecoveryPage::AccountRecoveryPage(AuthController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("accountRecoveryPage"));
    setGroundColor(this, kAuthStyle.pageBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new ScreenAppBar(QStringLiteral("계정 찾기"), this);
    QToolButton* back = bar->addLeadingButton(icons::kArrowBack, QStringLiteral("뒤로"), QStringLiteral("backButton"));
    // The navigator is looked up at click time, not during construction, when the page may not be
    // placed under one yet.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
    layout->addWidget(bar);
    m_body = new QWidget(this);
    // The layout attaches itself to m_body, and refresh() reaches it again through
    // m_body->layout().
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body, 1);
    // With the page as receiver, Qt drops the connection when either side is destroyed.
    connect(&controller, &ChangeNotifier::changed, this, &AccountRecoveryPage::refresh);
    // Fills the body at once, since the signal reports only later changes.
    refresh();
}

void AccountRecoveryPage::refresh()
{
    // The QPointer turns null if the controller is destroyed first; the last content then simply
    // stays.
    if (!m_controller)
        return;
    const AuthStyle& style = kAuthStyle;
    // Rebuilt whole on every change: the page has no input whose state could be lost.
    qDeleteAll(m_body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Until restoring ends, a missing e-mail does not yet mean that there is none, so neither
    // result is shown.
    if (m_controller->isRestoringRecentAccount()) {
        auto* indicator = new OrselBimLoadingIndicator(color(colors::kPrimary), 30, m_body);
        indicator->setObjectName(QStringLiteral("accountRecoveryLoading"));
        m_body->layout()->addWidget(indicator);
        m_body->layout()->setAlignment(indicator, Qt::AlignCenter);
        return;
    }
    // The deleted children have already left the body's layout, so this column becomes its only
    // item.
    auto* page = authPageColumn(m_body);
    m_body->layout()->addWidget(page);
    QVBoxLayout* column = page->column();
    QWidget* host = page->columnWidget();
    const std::optional<QString>& email = m_controller->recentAccountEmail();
    column->addWidget(new MaterialIconMark(icons::kPersonSearch, colors::kPrimary, 48, host));
    column->addSpacing(16);
    auto* title = new QLabel(email ? QStringLiteral("이 기기에서 사용한 계정을 찾았어요")
                                   : QStringLiteral("최근 사용한 계정을 찾지 못했어요"),
                             host);
    title->setObjectName(QStringLiteral("accountRecoveryTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(appFont(style.titleSize, QFont::Bold));
    setTextColor(title, style.title);
    column->addWidget(title);
    column->addSpacing(12);
    auto* detail = new QLabel(host);
    detail->setObjectName(QStringLiteral("accountRecoveryEmail"));
    // Stops QLabel from guessing rich text, so markup characters in an address are shown
    // literally.
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    if (email) {
        detail->setText(*email);
        detail->setFont(appFont(17, QFont::Bold));
        setTextColor(detail, colors::kOnSurface);
    } else {
        detail->setText(QStringLiteral("새 기기이거나 앱 데이터를 지운 경우에는 계정을 확인할 수 없습니다. 사용한 "
                                       "이메일의 받은편지함에서 오르셀빔 메일을 검색해 보세요."));
        detail->setFont(appFont(style.subtitleSize));
        setTextColor(detail, style.subtitle);
    }
    column->addWidget(detail);
    if (email) {
        column->addSpacing(28);
        // A local copy, so the changed height applies to this button alone.
        BusyButtonStyle filled = authPrimaryButtonStyle();
        filled.height = style.recoveryButtonHeight;
        auto* signIn = new BusyButton(QStringLiteral("이 계정으로 로그인"), filled, host);
        signIn->setObjectName(QStringLiteral("recoverySignInButton"));
        connect(signIn, &QPushButton::clicked, this, [this] { answer(AccountRecoveryAction::signIn); });
        column->addWidget(signIn);
        column->addSpacing(10);
        QPushButton* reset = authOutlinedButton(
            QStringLiteral("비밀번호 재설정"), QStringLiteral("recoveryResetButton"), style.recoveryButtonHeight, host);
        connect(reset, &QPushButton::clicked, this, [this] { answer(AccountRecoveryAction::resetPassword); });
        column->addWidget(reset);
    }
    // Takes up the spare height, so the content stays at the top.
    column->addStretch(1);
}

void AccountRecoveryPage::answer(AccountRecoveryAction action)
{
    // The e-mail is read again at click time, and an empty optional must not be dereferenced
    // below.
    if (!m_controller || !m_controller->recentAccountEmail())
        return;
    Navigator* navigator = Navigator::of(this);
    // The selection travels as a QVariant, so the code that receives it must read it back as
    // AccountRecoverySelection.
    if (navigator)
        navigator->pop(QVariant::fromValue(AccountRecoverySelection{*m_controller->recentAccountEmail(), action}));
}

}  // namespace orsel
