/*
 * Makes a row of fixed height behave as one button: icon, texts and trailing mark are child
 * widgets that let the mouse through to it. The constructor lays them out once from the look;
 * later changes touch only the hover ground, the tones and the cursor. Two helpers make the
 * section label and the indented divider that stand between rows.
 */
#include "features/memos/presentation/settings/settings_tile.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "features/memos/presentation/settings/settings_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orsel {
namespace {

// Destructive wins when a look is both destructive and muted.
QRgb iconTone(const SettingsTile::Look& look)
{
    const SettingsStyle& style = kSettingsStyle;
    if (look.destructive)
        return style.destructive;
    return look.muted ? style.muted : style.accent;
}

}  // namespace

SettingsTile::SettingsTile(const QString& key, Look look, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look))
{
    const SettingsStyle& style = kSettingsStyle;
    setObjectName(key);
    // Not drawn by paintEvent; the visible title is the label made below.
    setText(m_look.title);
    setAccessibleName(m_look.title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(m_look.subtitle ? style.tileWithSubtitleHeight : style.tileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.sidePadding, 0, style.sidePadding, 0);
    row->setSpacing(style.tileIconGap);
    m_icon = new MaterialIconMark(m_look.icon, iconTone(m_look), style.tileIconSize, this);
    row->addWidget(m_icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(style.tileTextGap);
    texts->addStretch(1);
    m_title = plainTextLabel(m_look.title, style.tileTitleSize, QFont::Medium, style.title, this);
    m_title->setObjectName(key + QStringLiteral("Title"));
    m_title->setWordWrap(false);
    texts->addWidget(m_title);
    if (m_look.subtitle) {
        m_subtitle = plainTextLabel(*m_look.subtitle, style.tileSubtitleSize, QFont::Normal, style.subtitle, this);
        m_subtitle->setObjectName(key + QStringLiteral("Subtitle"));
        texts->addWidget(m_subtitle);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);

    if (m_look.external || m_look.showChevron) {
        // External wins over the chevron: a look with both flags gets a single mark, the
        // open-in-new one.
        auto* mark = new MaterialIconMark(m_look.external ? icons::kOpenInNew : icons::kChevronRight,
                                          style.trailingMark, style.trailingMarkSize, this);
        mark->setObjectName(key + (m_look.external ? QStringLiteral("External") : QStringLiteral("Chevron")));
        row->addWidget(mark);
    }
    // Has to run after the children are made, since one added later would not get the attribute.
    // With it, hovering and clicking on a label or icon count for the tile itself.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshTones();
}

// Being disabled goes before being destructive: a disabled destructive row has a muted title and
// an icon in the trailing mark's colour. The subtitle and the trailing mark keep their tones.
void SettingsTile::refreshTones()
{
    const SettingsStyle& style = kSettingsStyle;
    const bool enabled = isEnabled();
    m_icon->setIcon(m_look.icon, enabled ? iconTone(m_look) : style.trailingMark);
    setTextColor(m_title, !enabled ? style.muted : m_look.destructive ? style.destructive : style.title);
}

// Paints only the hover ground, over which the children draw themselves. Otherwise nothing is
// painted and the parent's ground shows through.
void SettingsTile::paintEvent(QPaintEvent*)
{
    if (!underMouse() || !isEnabled())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color(kSettingsStyle.rowHover));
}

void SettingsTile::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // paintEvent asks underMouse, but entering alone does not repaint the tile; leaveEvent updates
    // likewise to remove the hover ground.
    update();
}

void SettingsTile::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void SettingsTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Qt also sends this when an ancestor is enabled or disabled, so the tile follows its page as
    // well.
    if (event->type() == QEvent::EnabledChange) {
        refreshTones();
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

QLabel* settingsSectionLabel(const QString& text, QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    QLabel* label = plainTextLabel(text, style.sectionLabelSize, QFont::Bold, style.sectionLabel, parent);
    label->setContentsMargins(style.sidePadding, style.sectionLabelTop, style.sidePadding, style.sectionLabelBottom);
    return label;
}

// Returns a holder of the full row width with the coloured line inside it, because a ground fills
// its whole widget and margins on the line itself would not shorten it.
QWidget* settingsDivider(QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setContentsMargins(0, 0, 0, 0);
    setGroundColor(line, style.divider);
    line->setAutoFillBackground(true);
    // Indented to the row's text, as list dividers are.
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(style.sidePadding + style.tileIconSize + style.tileIconGap, 0, style.sidePadding, 0);
    line->setParent(holder);
    layout->addWidget(line);
    holder->setFixedHeight(1);
    return holder;
}

}  // namespace orsel
