#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace orsel {

// One column of a partial row: absent, or a value (a nullable column's value may be null).
// Only present columns are written.
template <typename T> class Field final {
public:
    Field() = default;
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, Field> && std::constructible_from<T, U&&>) Field(U&& value)
        : m_value(std::in_place, std::forward<U>(value))
    {
    }

    [[nodiscard]] static Field absent() { return Field(); }
    [[nodiscard]] bool isPresent() const { return m_value.has_value(); }
    [[nodiscard]] const T& value() const { return *m_value; }

    friend bool operator==(const Field&, const Field&) = default;

private:
    std::optional<T> m_value;
};

}  // namespace orsel
