#pragma once

#include "core/utils/result.h"

#include <QString>
#include <memory>

// The platform's way of starting the application when the user logs in to the desktop.
// Each call answers at once; a failure carries the reason as text.
class LaunchAtLogin {
public:
    virtual ~LaunchAtLogin() = default;
    // The form of this platform (an XDG autostart entry on Linux, a launch agent on macOS).
    static std::unique_ptr<LaunchAtLogin> create();

    virtual void setup(const QString &appName, const QString &executablePath) = 0;
    virtual Result<bool, QString> isEnabled() const = 0;
    virtual Result<void, QString> enable() = 0;
    virtual Result<void, QString> disable() = 0;
};

// "<name>.desktop" in the "autostart" folder of the user's configuration directory; enabled
// while the file exists.
class XdgLaunchAtLogin : public LaunchAtLogin {
public:
    void setup(const QString &appName, const QString &executablePath) override;
    Result<bool, QString> isEnabled() const override;
    Result<void, QString> enable() override;
    Result<void, QString> disable() override;

    QString entryPath() const;
    // The program as an "Exec" value: quoted and escaped by the desktop-entry rules.
    static Result<QString, QString> execValue(const QString &executablePath);

private:
    QString m_name;
    QString m_executable;
};
