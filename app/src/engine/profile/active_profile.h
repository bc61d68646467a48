#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "engine/profile/profile_entity.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppContainer;
class ProfileRepository;

// The active profile or none, for the life of the app (made by start-up, "active profile").
class ActiveProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_PRES_LOGGER(ActiveProfile)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
public:
    ActiveProfile(ProfileRepository &repository, const Translations &t, QObject *parent = nullptr);
    static std::unique_ptr<ActiveProfile> create(AppContainer &container);
    static ActiveProfile *create(QQmlEngine *, QJSEngine *);

    AsyncState state() const { return m_value.state(); }
    const std::optional<ProfileEntity> &value() const { return m_value.value(); }
    bool hasProfile() const { return m_value.value().has_value(); }

    // The value once the first one came (waits while loading); throws the stream's failure.
    QCoro::Task<std::optional<ProfileEntity>> first();

Q_SIGNALS:
    void changed();

private:
    AsyncValue<std::optional<ProfileEntity>> m_value;
};
