#pragma once

#include "shell/app_update/app_update_state.h"
#include "core/logger/logger.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>

class AppContainer;

// The one handle on the new-version dialog, which the root view shows above every page:
// while it is open another `show` only logs. "Update Now" opens the offered address only
// when it is an http or https one; any other gets `launchFailed` (the dialog's error toast)
// and nothing is opened. Views reach it as the QML singleton VersionDialog.
class NewVersionDialog : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VersionDialog)
    QML_SINGLETON
    VARCEL_PRES_LOGGER(NewVersionDialog)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY changed)
    Q_PROPERTY(QString newVersion READ newVersion NOTIFY changed)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY changed)
    Q_PROPERTY(bool showReleaseNotes READ showReleaseNotes NOTIFY changed)
public:
    explicit NewVersionDialog(QObject *parent);
    static std::unique_ptr<NewVersionDialog> create(AppContainer &container);
    static NewVersionDialog *create(QQmlEngine *, QJSEngine *);  // the container's instance

    // Whether it opened (false: one was open already).
    bool show(const QString &installedVersion, const RemoteVersionEntity &offered, bool withReleaseNotes);

    bool isOpen() const { return m_open; }
    QString currentVersion() const { return m_installed; }
    QString newVersion() const { return m_offered.version; }
    QString url() const { return m_offered.url; }
    QString releaseNotes() const { return m_offered.releaseNotes; }
    bool showReleaseNotes() const { return m_withNotes; }

    Q_INVOKABLE void later();
    Q_INVOKABLE void updateNow();

Q_SIGNALS:
    void changed();
    void launchFailed();

private:
    void close();

    bool m_open = false;
    bool m_withNotes = false;
    QString m_installed;
    RemoteVersionEntity m_offered;
};
