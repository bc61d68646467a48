#pragma once

#include "core/utils/result.h"

#include <QString>
#include <optional>

// The two log files of the working directory.
struct LogPathResolver {
    QString workingDir;
    QString appFile() const { return workingDir + QStringLiteral("/app.log"); }
    QString coreFile() const { return workingDir + QStringLiteral("/box.log"); }
};

struct LogFailure {
    std::optional<QString> error;
    QString stackTrace;
    QString toString() const;
    bool operator==(const LogFailure &) const = default;
};

class LogRepository {
public:
    explicit LogRepository(LogPathResolver paths) : m_paths(std::move(paths)) {}
    // Makes the working directory and empties the core's log. "app.log" is emptied by the
    // file logger itself when it opens it, so the first lines of this run stay in it.
    Result<void, LogFailure> init();
    const LogPathResolver &paths() const { return m_paths; }

private:
    LogPathResolver m_paths;
};
