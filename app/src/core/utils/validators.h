#pragma once

#include <QString>

// A decimal port number from 1 to 65535: no sign, blanks or leading zeros.
bool isPort(const QString &text);
// A web or ftp address with "//" and a public host (see validators.cpp); the text is trimmed
// and lower-cased first.
bool isUrl(const QString &text);
