#pragma once

#include <tl/expected.hpp>

// Operations return either a value or their feature's failure; they do not throw.
template <class T, class F>
using Result = tl::expected<T, F>;

template <class F>
auto failure(F &&f) {
    return tl::make_unexpected(std::forward<F>(f));
}
