#pragma once

#include <QString>
#include <Qt>
#include <optional>

// Right-to-left when more than 40% of the blank-separated words that carry a strong direction
// start (in their first strong character) with a Hebrew or Arabic letter.
Qt::LayoutDirection textDirection(const QString &text);
// The direction of an input's current text; none (the platform default) while it is empty.
std::optional<Qt::LayoutDirection> inputTextDirection(const QString &text);
