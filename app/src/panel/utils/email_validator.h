#pragma once

#include <QString>

// Whether a text has the form of an e-mail address (RFC 5321/5322): a dot-atom or quoted
// local part of at most 64 characters, "@", and a domain of two labels or more or a
// bracketed IPv4 or IPv6 literal; characters outside ASCII count as letters. A domain
// without a dot is refused. Only the form is checked, nothing is looked up. One pass over
// the UTF-16 code units; no state is kept between calls.
class EmailValidator {
public:
    static bool validate(const QString &text);
};
