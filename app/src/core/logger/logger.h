#pragma once

#include "core/logger/log_level.h"

#include <QString>
#include <optional>

class ErrorObject;

// A named logger. Records go through the root printer (LoggerController) when their level
// passes the root minimum level. Loggers are cheap values: the same name is the same logger.
class Logger {
public:
    enum class Layer { None, Application, Infrastructure, Presentation };

    explicit Logger(QString name, Layer layer = Layer::None);

    static const Logger &bootstrap();  // start-up
    static const Logger &app();        // global error hooks

    const QString &name() const { return m_name; }
    Layer layer() const { return m_layer; }

    void debug(const QString &message, const std::optional<QString> &error = {}, const QString &stack = {}) const;
    void info(const QString &message, const std::optional<QString> &error = {}, const QString &stack = {}) const;
    void warning(const QString &message, const std::optional<QString> &error = {}, const QString &stack = {}) const;
    void error(const QString &message, const std::optional<QString> &error = {}, const QString &stack = {}) const;
    void log(LogLevel level, const QString &message, const std::optional<QString> &error = {},
             const QString &stack = {}) const;
    // With the error object itself; the record's error text is its text form.
    void warning(const QString &message, const ErrorObject &error, const QString &stack = {}) const;
    void error(const QString &message, const ErrorObject &error, const QString &stack = {}) const;
    void log(LogLevel level, const QString &message, const ErrorObject &error, const QString &stack = {}) const;

    bool isEnabled(LogLevel level) const;

    // The global error hooks installed at start-up.
    static void logUiError(const QString &label, const QString &exceptionText, const QString &stack = {});
    static bool logPlatformError(const QString &errorText, const QString &stack = {});

private:
    QString m_name;
    Layer m_layer;
};

// Logger families: give a class a logger named after itself, tagged with its layer.
//   class ProfileRepository { VARCEL_INFRA_LOGGER(ProfileRepository) ... };  then  log().info(...)
#define VARCEL_LOGGER_OF(Class, LayerValue)                                    \
    static const Logger &log() {                                               \
        static const Logger logger(QStringLiteral(#Class), LayerValue);        \
        return logger;                                                         \
    }
#define VARCEL_APP_LOGGER(Class) VARCEL_LOGGER_OF(Class, Logger::Layer::Application)
#define VARCEL_INFRA_LOGGER(Class) VARCEL_LOGGER_OF(Class, Logger::Layer::Infrastructure)
#define VARCEL_PRES_LOGGER(Class) VARCEL_LOGGER_OF(Class, Logger::Layer::Presentation)
