// The fuzz targets log nothing: the logger without its controller, printers and files.
#include "core/logger/logger.h"

// Keeps the name and layer it is given and reports each level as disabled, while the message calls
// have empty bodies, so code that logs links and runs here without output or any set-up.
Logger::Logger(QString name, Layer layer) : m_name(std::move(name)), m_layer(layer) {}
bool Logger::isEnabled(LogLevel) const { return false; }
void Logger::log(LogLevel, const QString &, const std::optional<QString> &, const QString &) const {}
void Logger::debug(const QString &, const std::optional<QString> &, const QString &) const {}
void Logger::info(const QString &, const std::optional<QString> &, const QString &) const {}
void Logger::warning(const QString &, const std::optional<QString> &, const QString &) const {}
void Logger::error(const QString &, const std::optional<QString> &, const QString &) const {}
