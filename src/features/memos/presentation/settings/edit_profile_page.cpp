/*
 * Lets the user edit a full name and a nickname and hands both back as the route's result. Every
 * change of either input runs refresh(), which updates the two counters and enables the save
 * button through canSave(). The button and the Return key in the nickname both end in save(),
 * which builds a ProfileDraft and closes the page with it. The opener then unpacks that result
 * with resultOf().
 */
#include "features/memos/presentation/settings/edit_profile_page.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/presentation/settings/settings_screen_frame.h"
#include "features/memos/presentation/settings/settings_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

QLabel* counterLabel(const QString& key, QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    QLabel* counter = plainTextLabel(QString(), style.counterSize, QFont::Normal, style.subtitle, parent);
    counter->setObjectName(key);
    counter->setWordWrap(false);
    counter->setAlignment(Qt::AlignRight);
    return counter;
}

QString countText(const QLineEdit* input)
{
    // Counts the raw text in UTF-16 units, spaces included, so a three-syllable name in the
    // 50-unit field reads "3/50" and one emoji outside the basic plane adds 2.
    return QStringLiteral("%1/%2").arg(input->text().size()).arg(input->maxLength());
}

}  // namespace

EditProfilePage::EditProfilePage(const QString& fullName, const QString& nickname, QWidget* parent) : QWidget(parent)
{
    const SettingsStyle& style = kSettingsStyle;
    const SettingsScreenFrame frame =
        SettingsScreenFrame::build(this, {QStringLiteral("editProfilePage"), QStringLiteral("프로필 수정"),
                                          QStringLiteral("취소"), QStringLiteral("cancelEditProfile")});
    m_save = frame.bar->addTrailingTextButton(QStringLiteral("저장"), QStringLiteral("saveProfile"));
    connect(m_save, &QPushButton::clicked, this, &EditProfilePage::save);

    CenteredScrollColumn* body = frame.addFormColumn(this);
    QVBoxLayout* column = body->column();
    QWidget* host = body->columnWidget();
    column->addWidget(
        plainTextLabel(QStringLiteral("프로필 정보"), style.formTitleSize, QFont::Bold, style.title, host));
    column->addSpacing(style.formGap);
    column->addWidget(plainTextLabel(QStringLiteral("공간 멤버와 메모 작성자 이름에 표시됩니다."), style.formBodySize,
                                     QFont::Normal, style.subtitle, host));
    column->addSpacing(style.fieldGap);

    column->addWidget(plainTextLabel(QStringLiteral("이름"), style.formLabelSize, QFont::Bold, style.title, host));
    column->addSpacing(style.formGap);
    m_fullName = addField(QStringLiteral("profileFullNameInput"), QStringLiteral("이름을 입력하세요"), fullName,
                          ProfileDraft::kFullNameMaxLength);
    column->addWidget(m_fullName);
    m_fullNameCounter = counterLabel(QStringLiteral("profileFullNameCounter"), host);
    column->addWidget(m_fullNameCounter);
    column->addSpacing(style.fieldGap);

    column->addWidget(plainTextLabel(QStringLiteral("닉네임"), style.formLabelSize, QFont::Bold, style.title, host));
    column->addSpacing(style.labelHintGap);
    column->addWidget(plainTextLabel(QStringLiteral("비워두면 이름이 표시돼요."), style.formBodySize, QFont::Normal,
                                     style.subtitle, host));
    column->addSpacing(style.formGap);
    m_nickname = addField(QStringLiteral("profileNicknameInput"), QStringLiteral("닉네임을 입력하세요"), nickname,
                          ProfileDraft::kNicknameMaxLength);
    column->addWidget(m_nickname);
    m_nicknameCounter = counterLabel(QStringLiteral("profileNicknameCounter"), host);
    column->addWidget(m_nicknameCounter);
    column->addStretch(1);

    // Return walks through the form: from the name to the nickname, and from there to save().
    connect(m_fullName, &QLineEdit::returnPressed, m_nickname, [this] { m_nickname->setFocus(); });
    connect(m_nickname, &QLineEdit::returnPressed, this, &EditProfilePage::save);
    // The first refresh needs the save button, both inputs and both counters, so it runs once all
    // of them exist.
    refresh();
}

QLineEdit* EditProfilePage::addField(const QString& key, const QString& hint, const QString& text, int maxLength)
{
    auto* input = new QLineEdit(this);
    input->setObjectName(key);
    input->setPlaceholderText(hint);
    // The limit is set before the text, so a stored nickname of 25 units is cut to 20 when the
    // form opens. The signal is connected after the text for another reason: refresh() would
    // otherwise run while the counters are still null.
    input->setMaxLength(maxLength);
    input->setText(text);
    input->setFixedHeight(kSettingsStyle.inputHeight);
    connect(input, &QLineEdit::textChanged, this, &EditProfilePage::refresh);
    return input;
}

void EditProfilePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show moves the focus; when the page is shown again, the focus is not pulled
    // back to the name.
    if (m_focused)
        return;
    m_focused = true;
    // The route takes the focus itself when pushed; the name input takes it over after that.
    QTimer::singleShot(0, m_fullName, [input = m_fullName] { input->setFocus(Qt::OtherFocusReason); });
}

bool EditProfilePage::canSave() const
{
    return !m_fullName->text().trimmed().isEmpty();
}

void EditProfilePage::save()
{
    // Return in the nickname gets here even while the save button is disabled, so the blank name
    // must be caught again. from() applies the same rule as canSave(): a name of spaces alone
    // gives no draft and the page stays open.
    const std::optional<ProfileDraft> draft = ProfileDraft::from(m_fullName->text(), m_nickname->text());
    if (!draft)
        return;
    SettingsScreenFrame::closeWith(this, QVariant::fromValue(*draft));
}

std::optional<ProfileDraft> EditProfilePage::resultOf(const std::optional<QVariant>& result)
{
    // Must name the same type that save() packs into the QVariant.
    return routeResultAs<ProfileDraft>(result);
}

void EditProfilePage::refresh()
{
    m_save->setEnabled(canSave());
    m_fullNameCounter->setText(countText(m_fullName));
    m_nicknameCounter->setText(countText(m_nickname));
}

}  // namespace orsel
