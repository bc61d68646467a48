#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"
#include "core/utils/result.h"

#include <QString>
#include <memory>
#include <optional>

class AppContainer;

// The two log files of the working directory.
struct LogPathResolver {
    QString workingDir;
    QString appFile() const { return workingDir + QStringLiteral("/app.log"); }
    QString coreFile() const { return workingDir + QStringLiteral("/box.log"); }
};

VARCEL_UNEXPECTED_CASE(LogUnexpectedFailure);

// Failures of the log files; never shown to the user.
class LogFailure : public FailureFamily<LogFailure, LogUnexpectedFailure> {
public:
    static constexpr const char *name = "LogFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        return {t.text(QT_TRID_NOOP("failure.unexpected")), std::nullopt};
    }
};

class LogRepository {
public:
    explicit LogRepository(LogPathResolver paths) : m_paths(std::move(paths)) {}
    static std::unique_ptr<LogRepository> create(AppContainer &container);  // in the working folder
    // Makes the working directory and empties the core's log. "app.log" is emptied by the
    // file logger itself when it opens it, so the first lines of this run stay in it; that it
    // could be opened is checked here. Both files are their owner's only.
    Result<void, LogFailure> init();
    const LogPathResolver &paths() const { return m_paths; }

private:
    LogPathResolver m_paths;
};
