/*
 * Lays out two bars in one row, the normal one and the one for a selection, and shows one of them
 * at a time. Widgets are built once in the constructor; from then on setState sets texts, fonts
 * and visibility from the given State, while refreshWindowButtons follows the WindowsShell, also
 * when it signals a change by itself. Clicks on the title, settings and selection buttons leave as
 * signals, whereas the two window buttons call the shell directly.
 */
#include "features/memos/presentation/inbox/inbox_app_bar.h"

#include "core/async/start_without_waiting.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/plain_tool_tip.h"
#include "core/presentation/widgets/elided_label.h"
#include "features/memos/presentation/shared/app_bar_style.h"
#include "features/memos/presentation/inbox/member_marks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace orsel {

namespace {

QLabel* iconLabel(QWidget* parent, const QString& key, char32_t icon, QRgb tone, int size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setPixmap(materialIcon(icon, color(tone), size).pixmap(size, size));
    return label;
}

QToolButton* barButton(QWidget* parent, const QString& key, const QString& tooltip, char32_t icon, QRgb tone)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    const AppBarStyle& style = kAppBarStyle;
    button->setIcon(materialIcon(icon, color(tone), style.barIconSize));
    button->setIconSize(QSize(style.barIconSize, style.barIconSize));
    button->setAutoRaise(true);
    button->setFixedSize(style.barButtonSide, style.barButtonSide);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// An empty widget instead of a layout spacer, because setState has to show and hide this room.
QWidget* fixedSpace(QWidget* parent, int width)
{
    auto* space = new QWidget(parent);
    space->setFixedWidth(width);
    return space;
}

}  // namespace

// A null shell is allowed: the bar then hides its window buttons and skips the connection.
InboxAppBar::InboxAppBar(WindowsShell* shell, QWidget* parent) : QWidget(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("inboxAppBar"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(buildNormalBar());
    outer->addWidget(buildSelectionBar());
    if (m_shell)
        connect(m_shell, &ChangeNotifier::changed, this, &InboxAppBar::refreshWindowButtons);
    // Must come after both bars are built, since setState touches widgets of each. The default
    // State shows the normal bar at full height.
    setState({});
}

QWidget* InboxAppBar::buildNormalBar()
{
    const AppBarStyle& style = kAppBarStyle;
    m_normal = new QWidget(this);
    auto* normal = new QHBoxLayout(m_normal);
    normal->setContentsMargins(style.titleInset, 0, 0, 0);
    normal->setSpacing(style.controlsSpacing);
    normal->addWidget(buildTitle(), 1);

    m_marks = new MemberMarks(m_normal);
    normal->addWidget(m_marks);
    m_settings =
        barButton(m_normal, QStringLiteral("settingsButton"), QStringLiteral("설정"), icons::kSettings, style.muted);
    connect(m_settings, &QToolButton::clicked, this, &InboxAppBar::settingsRequested);
    normal->addWidget(m_settings);
    normal->addWidget(buildWindowButtons());
    // Shown in the compact window, where the marks, settings and window buttons are hidden, to
    // keep room free at the right end.
    m_compactSpace = fixedSpace(m_normal, style.compactControlsSpace);
    normal->addWidget(m_compactSpace);
    normal->addSpacing(style.trailingSpace);
    return m_normal;
}

QWidget* InboxAppBar::buildTitle()
{
    const AppBarStyle& style = kAppBarStyle;
    m_title = new QWidget(m_normal);
    m_title->setObjectName(QStringLiteral("spaceSelector"));
    auto* title = new QHBoxLayout(m_title);
    title->setContentsMargins(0, 0, 0, 0);
    m_titleTap = new QWidget(m_title);
    m_titleTap->setObjectName(QStringLiteral("spaceTitle"));
    // m_titleTap is a plain widget without a click signal, so its mouse events are caught in
    // eventFilter.
    m_titleTap->installEventFilter(this);
    auto* tap = new QHBoxLayout(m_titleTap);
    tap->setContentsMargins(0, 0, 0, 0);
    tap->setSpacing(style.titleIconGap);
    m_personalIcon =
        iconLabel(m_titleTap, QStringLiteral("personalSpaceTitleIcon"), icons::kLock, style.muted, style.titleIconSize);
    m_sharedIcon =
        iconLabel(m_titleTap, QStringLiteral("sharedSpaceTitleIcon"), icons::kGroup, style.muted, style.titleIconSize);
    tap->addWidget(m_personalIcon);
    tap->addWidget(m_sharedIcon);
    m_name = new ElidedLabel(QString(), m_titleTap);
    m_name->setObjectName(QStringLiteral("spaceTitleName"));
    tap->addWidget(m_name, 1);
    m_arrow = iconLabel(m_titleTap, QStringLiteral("spaceSelectorArrow"), icons::kArrowDropDown, style.muted,
                        style.titleIconSize);
    // The layout already puts titleIconGap between name and arrow; this adds the difference, so
    // the gap comes to titleArrowGap.
    tap->addSpacing(style.titleArrowGap - style.titleIconGap);
    tap->addWidget(m_arrow);
    title->addWidget(m_titleTap);
    // Takes the spare width outside m_titleTap, so that the empty part of the bar does not react
    // as the title.
    title->addStretch(1);
    return m_title;
}

QWidget* InboxAppBar::buildWindowButtons()
{
    const AppBarStyle& style = kAppBarStyle;
    m_windowButtons = new QWidget(m_normal);
    auto* buttons = new QHBoxLayout(m_windowButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    m_pin = barButton(m_windowButtons, QStringLiteral("alwaysOnTopButton"), QStringLiteral("항상 위"), icons::kPushPin,
                      style.muted);
    connect(m_pin, &QToolButton::clicked, this, [this] {
        // m_shell is a QPointer and becomes null if the shell is destroyed before the click. The
        // icon is not changed here; that happens in refreshWindowButtons when the shell signals a
        // change.
        if (m_shell)
            startWithoutWaiting(m_shell->setAlwaysOnTop(!m_shell->alwaysOnTop()),
                                QStringLiteral("Always on top could not be changed: "));
    });
    m_compactButton = barButton(m_windowButtons, QStringLiteral("compactWindowButton"), QStringLiteral("창 접기"),
                                icons::kCloseFullscreen, style.muted);
    connect(m_compactButton, &QToolButton::clicked, this, [this] {
        if (m_shell)
            startWithoutWaiting(m_shell->toggleCompact(), QStringLiteral("Compact window could not be toggled: "));
    });
    buttons->addWidget(m_pin);
    buttons->addWidget(m_compactButton);
    return m_windowButtons;
}

QWidget* InboxAppBar::buildSelectionBar()
{
    const AppBarStyle& style = kAppBarStyle;
    m_selection = new QWidget(this);
    auto* selection = new QHBoxLayout(m_selection);
    selection->setContentsMargins(0, 0, 0, 0);
    auto* close = barButton(m_selection, QStringLiteral("closeMemoSelection"), QStringLiteral("선택 취소"),
                            icons::kClose, style.text);
    connect(close, &QToolButton::clicked, this, &InboxAppBar::selectionCloseRequested);
    selection->addWidget(close);
    m_selectionCount = new QLabel(m_selection);
    m_selectionCount->setObjectName(QStringLiteral("memoSelectionCount"));
    m_selectionCount->setFont(appFont(style.selectionTitleSize, QFont::Bold));
    selection->addWidget(m_selectionCount, 1);
    auto* remove = barButton(m_selection, QStringLiteral("bulkDeleteMemos"), QStringLiteral("선택한 메모 삭제"),
                             icons::kDelete, style.destructive);
    connect(remove, &QToolButton::clicked, this, &InboxAppBar::bulkDeleteRequested);
    selection->addWidget(remove);
    selection->addSpacing(style.trailingSpace);
    m_selectionCompactSpace = fixedSpace(m_selection, style.compactSelectionSpace);
    selection->addWidget(m_selectionCompactSpace);
    return m_selection;
}

// Applies the whole state at once, so the caller passes every field each time; a field left out
// falls back to its default. A selectionCount of 3 swaps in the selection bar with "3개 선택", and 0
// brings the normal bar back.
void InboxAppBar::setState(State state)
{
    const AppBarStyle& style = kAppBarStyle;
    m_state = std::move(state);
    const bool selecting = m_state.selectionCount > 0;
    const bool compact = m_state.compact;
    setFixedHeight(compact ? style.compactHeight : style.height);
    m_normal->setVisible(!selecting);
    m_selection->setVisible(selecting);
    m_selectionCount->setText(QStringLiteral("%1개 선택").arg(m_state.selectionCount));
    m_selectionCompactSpace->setVisible(compact);

    m_personalIcon->setVisible(m_state.personal);
    m_sharedIcon->setVisible(!m_state.personal);
    m_name->setFont(appFont(compact ? style.compactTitleSize : style.titleSize, QFont::Bold));
    // The default title stands in for a missing name; a name that is present but empty is kept.
    const QString name = m_state.spaceName.value_or(QStringLiteral("우리 가족"));
    // m_name is declared as a QLabel but buildTitle makes it an ElidedLabel; the cast is valid
    // just as long as that stays so.
    static_cast<ElidedLabel*>(m_name)->setFullText(name);
    setPlainToolTip(m_name, name);
    m_arrow->setVisible(m_state.canManageSpaces);
    m_titleTap->setCursor(m_state.canManageSpaces ? Qt::PointingHandCursor : Qt::ArrowCursor);

    m_marks->setVisible(!compact);
    m_marks->setMembers(m_state.members, m_state.personal);
    m_settings->setVisible(!compact);
    // Needs the shell too: without one, clicks on these buttons would do nothing.
    m_windowButtons->setVisible(!compact && m_shell);
    m_compactSpace->setVisible(compact);
    refreshWindowButtons();
}

// Reads both flags from the shell, not from m_state, so a change signalled by the shell shows
// without a new setState.
void InboxAppBar::refreshWindowButtons()
{
    if (!m_shell)
        return;
    const AppBarStyle& style = kAppBarStyle;
    const bool onTop = m_shell->alwaysOnTop();
    const bool compact = m_shell->compact();
    // Drawing the two icons is the costly part of an inbox redraw; they change only with these.
    if (m_windowButtonsShown == std::pair{onTop, compact})
        return;
    // Empty before the first call, so that one draws the icons whatever the flags are. Any further
    // input to these icons or tooltips has to join the pair, or its changes would be skipped.
    m_windowButtonsShown = std::pair{onTop, compact};
    m_pin->setToolTip(onTop ? QStringLiteral("항상 위 해제") : QStringLiteral("항상 위"));
    m_pin->setIcon(materialIcon(icons::kPushPin, color(onTop ? style.accent : style.muted), style.barIconSize,
                                onTop ? IconStyle::filled : IconStyle::outlined));
    m_compactButton->setToolTip(compact ? QStringLiteral("창 펼치기") : QStringLiteral("창 접기"));
    m_compactButton->setIcon(
        materialIcon(compact ? icons::kOpenInFull : icons::kCloseFullscreen, color(style.muted), style.barIconSize));
}

// Makes the title clickable. Presses and releases of any mouse button on m_titleTap end here; only
// a left release emits switcherRequested, and only while canManageSpaces is set. The flag is read
// at the click, so setState need not connect or disconnect anything. Other events go on to the
// base class.
bool InboxAppBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleTap && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == m_titleTap && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_state.canManageSpaces)
            Q_EMIT switcherRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orsel
