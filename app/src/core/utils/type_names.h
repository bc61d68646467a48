#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Language-neutral names of value kinds, used in log lines ("bool", "int", "String", ...).
// Every log text that names a type takes it from here.
template <class T>
struct TypeNameOf;  // specialise for enumerations and records: static QString name()

template <class T>
QString typeName() {
    if constexpr (std::is_same_v<T, bool>) return QStringLiteral("bool");
    else if constexpr (std::is_integral_v<T>) return QStringLiteral("int");
    else if constexpr (std::is_floating_point_v<T>) return QStringLiteral("double");
    else if constexpr (std::is_same_v<T, QString>) return QStringLiteral("String");
    else if constexpr (std::is_same_v<T, QStringList>) return QStringLiteral("List<String>");
    else if constexpr (std::is_same_v<T, std::chrono::microseconds>) return QStringLiteral("Duration");
    else return TypeNameOf<T>::name();
}
