/*
 * Makes the user pick a new owner for each space before going on. Every space gets a combo box
 * whose handler writes the chosen user id into m_successorBySpaceId under the space id, then calls
 * refresh(). The continue button is enabled once the map has as many entries as there are spaces,
 * and its click closes the page with the map. The opener reads it back through resultOf().
 */
#include "features/memos/presentation/settings/ownership_transfer_page.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/choice_box.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/presentation/settings/settings_screen_frame.h"
#include "features/memos/presentation/settings/settings_style.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

QString continueButtonSheet(const SettingsStyle& style)
{
    // The four colours fill %1 to %4 in one call, which leaves %5 for the radius although it
    // stands in the first rule of the sheet.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %5px; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(cssColor(style.accent), cssColor(colors::kWhite), cssColor(colors::kButtonDisabled),
             cssColor(colors::kButtonDisabledText))
        .arg(style.buttonRadius);
}

}  // namespace

OwnershipTransferPage::OwnershipTransferPage(QList<AccountDeletionOwnedSpace> ownedSpaces, QWidget* parent)
    : QWidget(parent), m_ownedSpaces(std::move(ownedSpaces))
{
    const SettingsStyle& style = kSettingsStyle;
    const SettingsScreenFrame frame =
        SettingsScreenFrame::build(this, {QStringLiteral("ownershipTransferPage"), QStringLiteral("새 방장 선택"),
                                          QStringLiteral("뒤로"), QStringLiteral("closeOwnershipTransfer")});
    QVBoxLayout* layout = frame.layout;

    CenteredScrollColumn* body = frame.addFormColumn(this);
    QVBoxLayout* column = body->column();
    QWidget* host = body->columnWidget();
    column->addWidget(
        plainTextLabel(QStringLiteral("계정을 삭제하기 전에 내가 관리하는 공유 공간의 방장을 넘겨야 해요."),
                       style.formLabelSize + 1, QFont::Bold, style.title, host));
    column->addSpacing(style.formGap);
    column->addWidget(plainTextLabel(QStringLiteral("공간과 메모는 그대로 유지되고, 선택한 멤버가 새 방장이 됩니다."),
                                     style.formBodySize, QFont::Normal, style.subtitle, host));
    // Reads the member, because the constructor's parameter has already been moved into it.
    for (const AccountDeletionOwnedSpace& space : m_ownedSpaces) {
        column->addSpacing(style.spaceGap);
        column->addWidget(spaceChoice(space, host));
    }
    column->addStretch(1);

    // Outside the scrolling list, so it stays in reach however many spaces there are.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(style.sidePadding, style.formGap, style.sidePadding, style.bottomPadding);
    m_continue = new QPushButton(QStringLiteral("다음"), footer);
    m_continue->setObjectName(QStringLiteral("confirmOwnershipTransfers"));
    m_continue->setFixedHeight(style.buttonHeight);
    m_continue->setFont(appFont(style.buttonTextSize, QFont::Bold));
    m_continue->setCursor(Qt::PointingHandCursor);
    m_continue->setStyleSheet(continueButtonSheet(style));
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // Checked again at the click, so an incomplete map cannot leave the page even if the
        // button's state were out of step.
        if (canContinue())
            SettingsScreenFrame::closeWith(this, QVariant::fromValue(m_successorBySpaceId));
    });
    footerLayout->addWidget(m_continue);
    layout->addWidget(footer);
    // Sets the button's first state: disabled while a space waits for a choice, enabled straight
    // away for an empty list.
    refresh();
}

QWidget* OwnershipTransferPage::spaceChoice(const AccountDeletionOwnedSpace& space, QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.formGap);
    QLabel* name = plainTextLabel(space.name(), style.formLabelSize, QFont::Bold, style.title, box);
    name->setObjectName(QStringLiteral("ownedSpaceName-") + space.spaceId());
    layout->addWidget(name);

    // Item texts of a combo box are never read as markup.
    auto* choice = new ChoiceBox(box);
    choice->setObjectName(QStringLiteral("ownershipSuccessor-") + space.spaceId());
    choice->setFixedHeight(style.choiceHeight);
    choice->setPlaceholderText(QStringLiteral("멤버를 선택하세요"));
    for (const AccountDeletionCandidate& candidate : space.candidates())
        choice->addItem(candidate.displayName(), candidate.userId());
    // No candidate is preselected, so each successor is a deliberate choice and the placeholder
    // shows until then. This runs before the connect, so filling the box does not write to the
    // map.
    choice->setCurrentIndex(-1);
    // The handler outlives this call, so it takes a copy of the id instead of holding on to the
    // space reference.
    const QString spaceId = space.spaceId();
    connect(choice, &QComboBox::currentIndexChanged, this, [this, choice, spaceId](int index) {
        // A cleared choice must take its entry out of the map, since canContinue() counts entries
        // and would otherwise take the space as settled.
        if (index < 0)
            m_successorBySpaceId.remove(spaceId);
        else
            m_successorBySpaceId.insert(spaceId, choice->itemData(index).toString());
        refresh();
    });
    layout->addWidget(choice);
    return box;
}

bool OwnershipTransferPage::canContinue() const
{
    // Comparing sizes is enough because the map has at most one entry per space: changing a choice
    // overwrites the old one. With three spaces and two chosen, 2 is not 3 and the button stays
    // disabled. This relies on the space ids being distinct, as two spaces under one id would
    // share an entry.
    return m_successorBySpaceId.size() == m_ownedSpaces.size();
}

std::optional<AccountSuccessors> OwnershipTransferPage::resultOf(const std::optional<QVariant>& result)
{
    // Must name the same type that the continue button packs into the QVariant.
    return routeResultAs<AccountSuccessors>(result);
}

void OwnershipTransferPage::refresh()
{
    m_continue->setEnabled(canContinue());
}

}  // namespace orsel
