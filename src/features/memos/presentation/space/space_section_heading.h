#pragma once

#include <QWidget>

#include <optional>

namespace orsel {

// The heading above a section of the space tab: an icon, the title and, when given, a count after
// it in the accent colour.
class SpaceSectionHeading final : public QWidget {
    Q_OBJECT

public:
    SpaceSectionHeading(char32_t icon, const QString& title, std::optional<int> count, QWidget* parent = nullptr);
};

}  // namespace orsel
