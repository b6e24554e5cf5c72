/*
 * Builds a heading row once, in its constructor, from left to right: icon mark, bold title,
 * optional bold count. Sizes, gaps and colours come from the shared kSpaceManagementStyle. The
 * labels are not kept as members, so a changed title or count needs a new heading.
 */
#include "features/memos/presentation/space/space_section_heading.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "features/memos/presentation/space/space_management_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orsel {

SpaceSectionHeading::SpaceSectionHeading(char32_t icon, const QString& title, std::optional<int> count, QWidget* parent)
    : QWidget(parent)
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.headingInset, style.headingTop, 0, style.headingBottomGap);
    row->setSpacing(style.headingSpacing);
    row->addWidget(new MaterialIconMark(icon, style.muted, style.headingIconSize, this));
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("spaceSectionTitle"));
    label->setFont(appFont(style.headingTitleSize, QFont::Bold));
    setTextColor(label, style.text);
    row->addWidget(label);
    // Tests whether a count was given, not its value: a count of 0 still shows "0", while
    // std::nullopt adds no label.
    if (count) {
        auto* number = new QLabel(QString::number(*count), this);
        number->setObjectName(QStringLiteral("spaceSectionCount"));
        number->setFont(appFont(style.headingCountSize, QFont::Bold));
        setTextColor(number, style.accent);
        row->addWidget(number);
    }
    // The stretch takes the leftover width, which keeps the parts packed at the left.
    row->addStretch(1);
}

}  // namespace orsel
