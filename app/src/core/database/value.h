#pragma once

#include <concepts>
#include <optional>
#include <type_traits>

// One column of a partial row: absent, or present with a value (which, for a nullable
// column, may itself be none). An insert leaves absent columns NULL; an update leaves them as
// they are.
template <class T>
class Value {
public:
    Value() = default;
    template <class U>
        requires std::constructible_from<T, U &&> && (!std::same_as<std::remove_cvref_t<U>, Value>)
    Value(U &&value) : m_value(std::in_place, std::forward<U>(value)) {}

    static Value absent() { return {}; }

    bool present() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }

    bool operator==(const Value &) const = default;

private:
    std::optional<T> m_value;
};
