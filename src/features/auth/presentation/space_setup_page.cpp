/*
 * Shows two forms in one scrolling column, one that makes a space and one that joins a space by
 * code, and sends both down the same path. createSpace() or joinSpace() reads its field, packs the
 * controller call into a closure and hands it to run(), which sets the busy flag and turns a
 * failure into the error text. refresh() carries both onto the widgets, so a change to either
 * needs a refresh() after it. On success the space id goes to onReload. The page can be destroyed
 * during a wait, so the coroutines reach it through a QPointer afterwards.
 */
#include "features/auth/presentation/space_setup_page.h"

#include "core/presentation/app_theme.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/busy_button.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/auth/presentation/auth_message.h"
#include "features/auth/presentation/auth_page_parts.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/auth_style.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/invite_code_dialog.h"
#include "features/spaces/application/space_controller.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

constexpr int kInviteCodeLength = 8;
const QString kActionFailed = QStringLiteral("Space setup failed: ");

// Compares with the ASCII ranges, so Hangul letters and full-width digits are refused, which
// QChar::isLetterOrNumber() would accept.
bool isInviteCodeCharacter(QChar character)
{
    const char16_t unit = character.unicode();
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9');
}

}  // namespace

SpaceSetupPage::SpaceSetupPage(SpaceController& controller, SpaceSetupActions actions, Clipboard* clipboard,
                               QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_actions(std::move(actions)), m_clipboard(clipboard)
{
    const AuthStyle& style = kAuthStyle;
    setObjectName(QStringLiteral("spaceSetupPage"));
    setGroundColor(this, style.pageBackground);
    applyThemeStyleSheet(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new ScreenAppBar(QStringLiteral("공간 연결"), this);
    // The button exists only when there is a callback, which is why its slot calls onBack without
    // a test, unlike the sign-out slot below.
    if (m_actions.onBack) {
        QToolButton* back =
            bar->addLeadingButton(icons::kArrowBack, QStringLiteral("공간 목록"), QStringLiteral("spaceSetupBack"));
        connect(back, &QToolButton::clicked, this, [this] { m_actions.onBack(); });
    }
    // Stays enabled while an action runs: signing out is always possible.
    QToolButton* signOut =
        bar->addTrailingButton(icons::kLogout, QStringLiteral("로그아웃"), QStringLiteral("spaceSetupSignOut"));
    connect(signOut, &QToolButton::clicked, this, [this] {
        if (m_actions.onSignOut)
            m_actions.onSignOut();
    });
    layout->addWidget(bar);

    auto* page = authPageColumn(this);
    layout->addWidget(page, 1);
    QVBoxLayout* column = page->column();
    QWidget* host = page->columnWidget();
    column->addWidget(authSectionTitle(QStringLiteral("새 공간 만들기"), host));
    column->addSpacing(6);
    column->addWidget(authSectionText(QStringLiteral("함께 메모를 나눌 공간의 이름을 정해주세요."), host));
    column->addSpacing(style.sectionGap - 4);
    m_name = new AuthTextField(QStringLiteral("공간 이름"), QStringLiteral("spaceNameInput"), host);
    m_name->setText(QStringLiteral("우리 공간"));
    column->addWidget(m_name);
    column->addSpacing(style.fieldGap);
    m_createButton = new BusyButton(QStringLiteral("공간 만들기"), authPrimaryButtonStyle(), host);
    m_createButton->setObjectName(QStringLiteral("createSpaceButton"));
    column->addWidget(m_createButton);

    column->addSpacing(28);
    auto* divider = new QFrame(host);
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);
    column->addSpacing(28);

    column->addWidget(authSectionTitle(QStringLiteral("초대 코드로 참여"), host));
    column->addSpacing(6);
    column->addWidget(authSectionText(QStringLiteral("상대에게 받은 8자리 코드를 입력해주세요."), host));
    column->addSpacing(style.sectionGap - 4);
    m_code = new AuthTextField(QStringLiteral("8자리 초대 코드"), QStringLiteral("inviteCodeInput"), host,
                               AuthTextField::Kind::code);
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(m_code);
    column->addSpacing(style.fieldGap);
    m_joinButton = authOutlinedButton(QStringLiteral("공간 참여"), QStringLiteral("joinSpaceButton"),
                                      style.outlinedButtonHeight, host);
    column->addWidget(m_joinButton);
    column->addSpacing(style.fieldGap);
    m_errorRow = new AuthMessage(QStringLiteral("spaceSetupError"), host);
    column->addWidget(m_errorRow);
    column->addStretch(1);

    const auto create = [this] { startWithoutWaiting(createSpace(), kActionFailed); };
    const auto join = [this] { startWithoutWaiting(joinSpace(), kActionFailed); };
    connect(m_name, &QLineEdit::returnPressed, this, create);
    connect(m_createButton, &QPushButton::clicked, this, create);
    connect(m_code, &QLineEdit::returnPressed, this, join);
    connect(m_joinButton, &QPushButton::clicked, this, join);
    // textEdited is emitted for the user's edits but not for setText(), so the setText() inside
    // filterCodeField() does not call it again.
    connect(m_code, &QLineEdit::textEdited, this, &SpaceSetupPage::filterCodeField);
    refresh();
}

// Keeps the case as typed: "ab-12 cd345" becomes "ab12cd345" and is then cut to "ab12cd34". A
// shorter result is returned as it is, so the caller has to check the length.
QString SpaceSetupPage::filterInviteCode(const QString& text)
{
    QString code;
    for (QChar character : text) {
        if (isInviteCodeCharacter(character))
            code.append(character);
    }
    return code.left(kInviteCodeLength);
}

void SpaceSetupPage::filterCodeField(const QString& text)
{
    // Filtered before it is capped, which a length limit on the field would do the other way round.
    const QString filtered = filterInviteCode(text);
    // Leaving clean text alone keeps the cursor and the undo history, which setText() would reset.
    if (filtered == text)
        return;
    // setText() moves the cursor to the end, so its place is worked out from the characters that
    // survive before it. With "AB-12" and the cursor after the dash, "AB-" filters to "AB" and the
    // cursor lands at 2 in "AB12".
    const QString beforeCursor = filterInviteCode(text.left(m_code->cursorPosition()));
    m_code->setText(filtered);
    m_code->setCursorPosition(qMin(beforeCursor.size(), filtered.size()));
}

void SpaceSetupPage::refresh()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_code, m_createButton, m_joinButton})
        control->setEnabled(!m_busy);
    m_createButton->setBusy(m_busy);
    m_errorRow->setVisible(m_error.has_value());
    if (m_error)
        m_errorRow->setMessage(*m_error, kAuthStyle.error);
}

// Wraps one action in the busy state. Setting the flag before the first wait makes a second start
// return early in createSpace() and joinSpace(), and an earlier error disappears as soon as a new
// attempt begins. A failure ends here as text in the error row and is not passed on to the caller.
QCoro::Task<> SpaceSetupPage::run(std::function<QCoro::Task<>()> action)
{
    QPointer<SpaceSetupPage> guard(this);
    m_busy = true;
    m_error.reset();
    refresh();
    try {
        co_await action();
    } catch (const std::exception& failure) {
        if (guard)
            m_error = friendlyAuthError(failure);
    }
    // The page may have been deleted while the action ran; no member can be touched from here on
    // without this test.
    if (!guard)
        co_return;
    m_busy = false;
    refresh();
    Q_EMIT becameIdle();
}

QCoro::Task<> SpaceSetupPage::createSpace()
{
    // The busy test is needed besides the disabled controls, as the Return key and the button both
    // lead here.
    if (m_busy || !m_controller)
        co_return;
    QPointer<SpaceSetupPage> guard(this);
    QPointer<SpaceController> controller = m_controller;
    const QString name = m_name->text().trimmed();
    // Named first, as the function type run() takes: GCC 12 destroys a capturing closure that is
    // made inside a co_await expression twice.
    const std::function<QCoro::Task<>()> steps = [guard, controller, name]() -> QCoro::Task<> {
        const CreatedSpace created = co_await controller->createSpace(name);
        if (!guard)
            co_return;
        // The space exists now, so the page becomes idle before the dialog opens and does not look
        // busy while the code is being read. run() does the same again once the dialog closes, so
        // one creation can emit becameIdle twice.
        guard->m_busy = false;
        guard->refresh();
        Q_EMIT guard->becameIdle();
        // A slot connected to becameIdle runs inside the emit and may delete the page, so the
        // guard is tested anew.
        if (!guard)
            co_return;
        InviteCodeDialogOptions options{QStringLiteral("공간이 만들어졌어요"),
                                        QStringLiteral("초대 코드를 함께 사용할 멤버에게 전달해주세요."),
                                        created.inviteCode, QStringLiteral("계속"), false};
        // The reload waits for the dialog, because it may replace this page, and the user needs to
        // see the invite code first.
        co_await showInviteCodeDialog(guard, std::move(options), guard->m_clipboard);
        if (guard && guard->m_actions.onReload)
            guard->m_actions.onReload(created.spaceId);
    };
    co_await run(steps);
}

QCoro::Task<> SpaceSetupPage::joinSpace()
{
    if (m_busy || !m_controller)
        co_return;
    QPointer<SpaceSetupPage> guard(this);
    QPointer<SpaceController> controller = m_controller;
    const QString code = m_code->text().trimmed();
    // Typed text is already capped at eight, so this mostly catches codes that are too short. The
    // error is set directly since run() is not entered: the page never turns busy and becameIdle
    // is not emitted.
    if (code.size() != kInviteCodeLength) {
        m_error = QStringLiteral("8자리 초대 코드를 입력하세요.");
        refresh();
        co_return;
    }
    // onReload is called inside run(), so the controls stay disabled until it returns, and an
    // exception from it is shown like a failed join.
    const std::function<QCoro::Task<>()> steps = [guard, controller, code]() -> QCoro::Task<> {
        const QString spaceId = co_await controller->joinSpace(code);
        if (guard && guard->m_actions.onReload)
            guard->m_actions.onReload(spaceId);
    };
    co_await run(steps);
}

}  // namespace orsel
