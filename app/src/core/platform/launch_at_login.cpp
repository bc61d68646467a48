/*
 * Starts the program at login by keeping a desktop entry in the user's autostart folder; the
 * file's presence is the on/off state. setup must come first, as isEnabled, enable and disable
 * fail while the name is empty. All three find the file through entryPath, so a changed name leads
 * to a different entry.
 */
#include "core/platform/launch_at_login.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifndef Q_OS_MACOS
std::unique_ptr<LaunchAtLogin> LaunchAtLogin::create() { return std::make_unique<XdgLaunchAtLogin>(); }
#endif

void XdgLaunchAtLogin::setup(const QString &appName, const QString &executablePath) {
    m_name = appName;
    m_executable = executablePath;
}

QString XdgLaunchAtLogin::entryPath() const {
    // A name that could leave the folder is not a file name of ours.
    QString name = m_name;
    // The name "a/b" gives the file "a_b.desktop", while enable writes the name itself with its
    // slash.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           name + QStringLiteral(".desktop");
}

Result<bool, QString> XdgLaunchAtLogin::isEnabled() const {
    if (m_name.isEmpty())
        return failure(QStringLiteral("launch at login is not set up"));
    return QFileInfo(entryPath()).isFile();
}

Result<QString, QString> XdgLaunchAtLogin::execValue(const QString &executablePath) {
    // A line break would end the Exec line early and begin another key, so such a path is refused.
    if (executablePath.isEmpty() || executablePath.contains(QLatin1Char('\n')) ||
        executablePath.contains(QLatin1Char('\r')) || executablePath.contains(QChar(0)))
        return failure(QStringLiteral("the program's path cannot be written as a desktop entry"));
    // Inside the quotes '"', '`', '$' and '\' take a backslash; the value's own escapes then
    // double every backslash, and '%' (a field code) is written "%%".
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Comes after the loop so that the backslashes added there are doubled too: /opt/a$b becomes
    // /opt/a\$b, then /opt/a\\$b. One backslash in the path ends up as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Result<void, QString> XdgLaunchAtLogin::enable() {
    if (m_name.isEmpty())
        return failure(QStringLiteral("launch at login is not set up"));
    const Result<QString, QString> exec = execValue(m_executable);
    if (!exec)
        return failure(exec.error());
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("the autostart folder cannot be made"));
    QString name = m_name;
    name.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // One arg call fills in both values, so a %2 inside the name is kept as text.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(name, *exec);
    // QSaveFile replaces the entry only in commit, so a failed write leaves the earlier entry as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return failure(QStringLiteral("the autostart entry cannot be written: ") + file.errorString());
    return {};
}

Result<void, QString> XdgLaunchAtLogin::disable() {
    if (m_name.isEmpty())
        return failure(QStringLiteral("launch at login is not set up"));
    QFile file(entryPath());
    // An entry that is already absent counts as success.
    if (file.exists() && !file.remove())
        return failure(QStringLiteral("the autostart entry cannot be removed: ") + file.errorString());
    return {};
}
