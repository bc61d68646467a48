#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Reads KEY=VALUE lines: comments, "export" prefixes, quoted values with escapes and
// $NAME / ${NAME} references to keys defined on earlier lines. The first definition wins.
// Hand-written: no Debian package parses this dialect.
namespace Dotenv {
QHash<QString, QString> parse(const QString &text);
}
