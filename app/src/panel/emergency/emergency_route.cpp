/*
 * Turns the emergency switch on and off and keeps its stored preference, its published value and
 * the active profile in step. Turning it on moves the value to loading, writes the preference,
 * selects the SOCKS profile and waits until the active profile shows it; a failure undoes the
 * write, is signalled and restores the value. The loading state doubles as the lock: a second turn
 * finds no data and answers false. The availability flag sits beside the value and forces it off
 * without touching the preference.
 */
#include "panel/emergency/emergency_route.h"

#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/active_profile.h"

#include <QPointer>
#include <stdexcept>

// m_value is built from m_translations, so it must stay declared after that member.
EmergencyRoute::EmergencyRoute(PreferencesStore &store, const Translations &t, Lazy<ActiveProfile> activeProfile,
                               Lazy<ActiveProfileSelector> selector, QObject *parent)
    : QObject(parent), m_activeProfile(std::move(activeProfile)), m_selector(std::move(selector)),
      m_entry(&store, QString::fromLatin1(kPreferenceKey), false), m_translations(t),
      m_value(m_translations, [this] { Q_EMIT changed(); }), m_featureOn(AppConfig::emergencyEnabled()) {
    m_value.setData(m_entry.read());
    // The switch written elsewhere (another screen, a test, a later start's import) is followed
    // while no switch of this route is being turned.
    connect(&store, &PreferencesStore::changed, this, [this](const QString &key) {
        // While the route is unavailable the value must stay off whatever is stored, and while it
        // is loading enable() or disable() will settle it.
        if (key == m_entry.key() && m_available && m_value.state().hasData())
            m_value.setData(m_entry.read());
    });
}

std::unique_ptr<EmergencyRoute> EmergencyRoute::create(AppContainer &c) {
    return std::make_unique<EmergencyRoute>(c.get<PreferencesStore>(), c.get<TranslationsProvider>().translations(),
                                            c.lazy<ActiveProfile>(), c.lazy<ActiveProfileSelector>());
}

EmergencyRoute *EmergencyRoute::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<EmergencyRoute>(); }

bool EmergencyRoute::offered() const { return m_featureOn && m_available && m_value.state().hasData(); }

void EmergencyRoute::available() {
    // The flag has no signal of its own. It is set before setData() so that a listener of
    // `changed` already reads the new isAvailable.
    m_available = false;
    m_value.setData(false);
}

void EmergencyRoute::restoreAvailability() {
    if (m_available)
        return;
    m_available = true;
    // A turn still running publishes its own end value; data set here would end its loading state
    // early.
    if (!m_value.state().isLoading())
        m_value.setData(m_entry.read());
}

QCoro::Task<bool> EmergencyRoute::settledValue() {
    QPointer<EmergencyRoute> self(this);
    // A destroyed route counts as settled, so the wait can end; the check after it then throws
    // instead of touching the object.
    const std::function<bool()> settled = [self] { return !self || !self->state().isLoading(); };
    co_await waitFor(this, &EmergencyRoute::changed, settled);
    if (!self || !self->state().hasData())
        throw std::runtime_error("the emergency switch has no value");
    co_return self->enabled();
}

void EmergencyRoute::reportFailure(const ErrorObject &error) {
    const PresentationPair pair = ErrorPresenter(m_translations).presentError(error);
    Q_EMIT failed(pair.type, pair.message.value_or(QString()));
}

QCoro::Task<bool> EmergencyRoute::enable() {
    if (!m_value.state().hasData())
        co_return false;
    const bool previous = m_value.value();
    log().debug(QStringLiteral("enabling emergency"));
    // Loading comes before the write, so a store notification about that write is not taken for a
    // change made elsewhere.
    m_value.setLoading();

    std::optional<ErrorObject> error;
    // When the switch was already on, nothing is written but the profile is still checked and
    // selected again if another one is active.
    if (!previous && !m_entry.write(true)) {
        error = ErrorObject(QStringLiteral("could not store [%1]").arg(m_entry.key()));
    } else {
        try {
            ActiveProfile &activeProfile = m_activeProfile.get();
            const std::optional<ProfileEntity> active = co_await activeProfile.first();
            if (!active || active->id() != kSocksProfileId) {
                const QString id = kSocksProfileId;
                QCoro::Task<Result<void, ProfileFailure>> selecting =
                    m_selector.get().selectActiveProfile(id);
                const auto selected = co_await std::move(selecting);
                if (!selected) {
                    error = ErrorObject(selected.error());
                } else {
                    // The route is on once the active profile shows the change: a connection
                    // started right after connects with the route, not the profile before.
                    const std::function<bool()> shown = [&activeProfile, active] {
                        // An error state also ends the wait, which otherwise needs a value
                        // different from the profile captured before the selection.
                        const AsyncState state = activeProfile.state();
                        return state.hasError() || (state.hasData() && activeProfile.value() != active);
                    };
                    co_await waitFor(&activeProfile, &ActiveProfile::changed, shown);
                }
            }
        } catch (...) {
            // Whatever the profile calls throw joins the same path as a refused selection, so the
            // undo below covers both.
            error = ErrorObject::fromCurrentException();
        }
        // Only a write made here is undone: from off, true was stored and false goes back; from
        // on, the preference was not touched.
        if (error && !previous)
            m_entry.write(previous);
    }
    if (error) {
        log().warning(QStringLiteral("failed to enable emergency"), *error);
        // `failed` leaves while the value is still loading, so a slot that calls enable() directly
        // from it is ignored.
        reportFailure(*error);
        m_value.setData(previous);
        co_return false;
    }
    m_value.setData(true);
    co_return true;
}

QCoro::Task<bool> EmergencyRoute::disable() {
    if (!m_value.state().hasData())
        co_return false;
    const bool previous = m_value.value();
    log().debug(QStringLiteral("disabling emergency"));
    m_value.setLoading();
    if (!m_entry.write(false)) {
        const ErrorObject error(QStringLiteral("could not store [%1]").arg(m_entry.key()));
        log().warning(QStringLiteral("failed to disable emergency"), error);
        reportFailure(error);
        m_value.setData(previous);
        co_return false;
    }
    m_value.setData(false);
    co_return true;
}

#include "moc_emergency_route.cpp"
