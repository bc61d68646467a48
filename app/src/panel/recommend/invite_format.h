#pragma once

// The texts and values the invitations screen makes of its figures and entries.

#include <QString>
#include <optional>

class Translations;

namespace invite_format {

// A tier's commission rate: `rate` percent of the tier's `share` (a percentage as decimal
// text), computed exactly. "0%" for a share that is missing, empty, no number or gives 0;
// a whole value without decimals ("7%"); any other to the hundredth, halves up ("0.07%").
QString tierRate(qint64 rate, const std::optional<QString> &share);

// An amount typed in yuan as fen, read from its text: the whole part times 100 plus the
// first two fraction digits ("19.99" 1999, "12.345" 1234, "." 0, "" 0). Nothing for a text
// other than ASCII digits with at most one point, or one beyond a 64-bit count of fen.
std::optional<qint64> transferFen(const QString &text);

// The sign-up link of an invitation code on the panel at `baseUrl`: its scheme, host and port
// (never its user information) followed by "/#/register?code=" and the code; just the latter
// when the address names no host.
QString signUpLink(const QString &baseUrl, const QString &code);

// "yyyy-MM-dd" of a Unix time in `locale` ("en_US"); "--" when there is none.
QString dateText(const std::optional<qint64> &seconds, const QString &locale);
// The date locale of the invitations' records in the current language.
QString dateLocale(const Translations &t);

}  // namespace invite_format
