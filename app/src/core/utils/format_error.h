#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// A text or a decoded value that does not read as what it should hold.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;

    // A stored text that names none of the accepted values.
    static FormatError unsupported(const QString &text, const QStringList &accepted) {
        return FormatError(QStringLiteral("Invalid argument(s): %1 is not one of the supported values: %2")
                               .arg(text, accepted.join(QStringLiteral(", ")))
                               .toStdString());
    }
};
