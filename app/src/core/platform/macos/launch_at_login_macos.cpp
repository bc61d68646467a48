// The macOS form: a per-user launch agent property list named after the application.
#include "core/platform/launch_at_login.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// The agent's file is the on/off state: enable writes it and disable deletes it. launchd reads it
// at login, so neither call starts or stops the program now.
class LaunchAgent : public LaunchAtLogin {
public:
    void setup(const QString &appName, const QString &executablePath) override {
        m_name = appName;
        m_executable = executablePath;
    }
    Result<bool, QString> isEnabled() const override { return QFile::exists(path()); }
    Result<void, QString> enable() override {
        if (!QDir().mkpath(QDir::homePath() + QStringLiteral("/Library/LaunchAgents")))
            return failure(QStringLiteral("the launch agents folder cannot be made"));
        // RunAtLoad starts the program as soon as launchd loads the agent. The escaping keeps the
        // XML well formed when a name or path holds "&" or "<", and the single arg call keeps a %2
        // in the name as text.
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           "<key>Label</key><string>%1</string>\n"
                           "<key>ProgramArguments</key><array><string>%2</string></array>\n"
                           "<key>RunAtLoad</key><true/>\n</dict>\n</plist>\n")
                .arg(m_name.toHtmlEscaped(), m_executable.toHtmlEscaped());
        // The earlier file stays until commit replaces it, so a failure part way leaves no
        // half-written agent.
        QSaveFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            return failure(QStringLiteral("the launch agent cannot be written: ") + file.errorString());
        return {};
    }
    Result<void, QString> disable() override {
        QFile file(path());
        // A missing file is a success: the agent is off already.
        if (file.exists() && !file.remove())
            return failure(QStringLiteral("the launch agent cannot be removed: ") + file.errorString());
        return {};
    }

private:
    // A slash in the name would point into another folder, so "a/b" gives "a_b.plist"; the Label
    // keeps the slash.
    QString path() const {
        QString name = m_name;
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        return QDir::homePath() + QStringLiteral("/Library/LaunchAgents/") + name + QStringLiteral(".plist");
    }
    QString m_name;
    QString m_executable;
};

}  // namespace

std::unique_ptr<LaunchAtLogin> LaunchAtLogin::create() { return std::make_unique<LaunchAgent>(); }
