#pragma once

#include <stdexcept>

// A text or a decoded value that does not read as what it should hold.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
