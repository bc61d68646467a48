#pragma once

#include "shell/app_update/app_update_state.h"

#include "core/app_info/app_info_entity.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <memory>

class AppContainer;
class LocalePreferences;
class NewVersionDialog;
class UpdateChecker;

// Update checks: the settings page's check (`checkForUpdates`) and the alert the root view
// shows once after it is first shown and after each change of language, at most once per
// offered version in a run. A check reads the feed when the checker holds none; a feed that
// cannot be fetched or read ends in `failed`, never in `notAvailable`. Only a `general`
// build that names an update feed (http or https) checks; any other ends in `disabled`, and
// the settings page leaves its check out. Views reach it as the QML singleton AppUpdateNotifier.
class AppUpdateNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_APP_LOGGER(AppUpdateNotifier)
    Q_PROPERTY(Kind state READ status NOTIFY answered)
    Q_PROPERTY(bool checksAllowed READ checksAllowed CONSTANT)
public:
    // AppUpdateState::Kind, value for value.
    enum class Kind { Initial, Disabled, Checking, Available, NotAvailable, Failed };
    Q_ENUM(Kind)

    AppUpdateNotifier(AppInfoEntity info, QUrl feed, NewVersionDialog &dialog, QObject *parent = nullptr);
    ~AppUpdateNotifier() override;
    static std::unique_ptr<AppUpdateNotifier> create(AppContainer &container);
    static AppUpdateNotifier *create(QQmlEngine *, QJSEngine *);  // the container's instance

    const AppUpdateState &state() const { return m_state; }
    Kind status() const { return Kind(int(m_state.kind())); }
    bool checksAllowed() const { return m_info.release == Release::general && namesFeed(); }
    // Whether this build names an update feed it could read.
    bool namesFeed() const;

    // The state it ends in, also published; every call starts again from `checking`.
    QCoro::Task<AppUpdateState> checkForUpdates();
    // The settings page's tile.
    Q_INVOKABLE void check();
    // Shows the available version in the dialog, without its release notes.
    Q_INVOKABLE void offerInDialog();
    // Reads the feed again and offers a newer version through the dialog, with its release
    // notes, unless that version was offered already in this run.
    QCoro::Task<void> alert();
    // The root view was shown: alerts now and after each change of language.
    Q_INVOKABLE void startAlerts();
    // A new language makes a new checker: the feed read so far is forgotten.
    void languageChanged();

Q_SIGNALS:
    // Each state reached, also one equal to the last.
    void answered();

private:
    void publish(AppUpdateState state);
    RemoteVersionEntity versionInfo(const struct AppcastItem &item) const;

    AppInfoEntity m_info;
    NewVersionDialog &m_dialog;
    std::shared_ptr<UpdateChecker> m_checker;  // shared with the reads under way
    QUrl m_feed;
    AppUpdateState m_state = AppUpdateState::initial();
    QSet<QString> m_alerted;
    bool m_alerting = false;
};
