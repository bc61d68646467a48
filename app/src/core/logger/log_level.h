#pragma once

#include <QString>

// The level scale of the application's logs, with the priorities the filter compares.
enum class LogLevel : int { All = 0, Debug = 2, Info = 4, Warning = 8, Error = 16, Off = 100 };

QString logLevelName(LogLevel level);  // "ALL", "DEBUG", ...
