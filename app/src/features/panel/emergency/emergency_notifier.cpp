/*
 * Switches the emergency route and keeps the stored preference, the active profile and the shown
 * value in step. enable writes the preference, selects the socks profile and waits until the
 * active profile has changed, taking the preference back when a step fails; disable writes only
 * the preference. switchRoute queues one of the two and afterwards toggles the connection if it
 * does not match the request. The value stays in loading while a switch runs, which is how
 * overlapping calls are turned away.
 */
#include "features/panel/emergency/emergency_notifier.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "core/widget/custom_toast.h"
#include "features/connection/connection_notifier.h"
#include "features/profile/profile_entity.h"
#include "features/profile/profile_notifiers.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {
const QString kEmergencyName = QStringLiteral("emergencyNotifier");
const QString kProfilesOverview = QStringLiteral("profilesOverview");

// The failure in an error toast: its headline, and its message below when it has one.
void showFailure(AppContainer &container, const Translations &t, const ErrorObject &error) {
    const PresentationPair pair = ErrorPresenter(t).presentError(error);
    const QString text = pair.message ? pair.type + QLatin1Char('\n') + *pair.message : pair.type;
    container.get<ToastOverlay>().show(CustomToast::error(text));
}
}  // namespace

// m_value is built from m_translations, so the order of the members in the class has to stay as it
// is.
EmergencyNotifier::EmergencyNotifier(AppContainer &container, QObject *parent)
    : QObject(parent), m_container(container),
      m_entry(&container.get<PreferencesStore>(), QString::fromLatin1(kPreferenceKey), false),
      m_translations(container.get<TranslationsProvider>().translations()),
      m_value(m_translations, [this] { Q_EMIT changed(); }), m_featureOn(AppConfig::emergencyEnabled()) {
    m_value.setData(m_entry.read());
}

// While a switch runs the value has no data, so the offer is withdrawn until the switch ends.
bool EmergencyNotifier::offered() const { return m_featureOn && m_available && m_value.state().hasData(); }

// The flag falls before the value is set, so a listener woken by changed already gets false from
// offered.
void EmergencyNotifier::available() {
    m_available = false;
    m_value.setData(false);
}

QCoro::Task<bool> EmergencyNotifier::enable() {
    if (!m_value.state().hasData())
        co_return false;
    const bool previous = m_value.value();
    log().debug(QStringLiteral("enabling emergency"));
    m_value.setLoading();

    // The holder may go while this runs (the sign-in screen closes); what is stored and
    // shown does not depend on it.
    QPointer<EmergencyNotifier> self(this);
    AppContainer &container = m_container;
    const Translations &t = m_translations;
    // A copy of the entry can still undo the write after the holder is gone. The container and the
    // translations are references and must outlive the coroutine.
    PreferencesEntry<bool> entry = m_entry;
    std::optional<ErrorObject> error;
    // The write is skipped when the switch was already on, but the profile is still checked and
    // selected. When the write fails, the profile is not touched.
    if (!previous && !entry.write(true)) {
        error = ErrorObject(QStringLiteral("could not store [%1]").arg(entry.key()));
    } else {
        try {
            ActiveProfile &activeProfile = container.get<ActiveProfile>();
            const std::optional<ProfileEntity> active = co_await activeProfile.first();
            if (!active || active->id() != kSocksProfileId) {
                const QString id = kSocksProfileId;
                // The lease lasts to the end of this block, so the overview notifier stays alive
                // across both waits below.
                HolderLease overview = container.lease(kProfilesOverview);
                const auto selected = co_await overview.as<ProfilesOverviewNotifier>()->selectActiveProfile(id);
                if (!selected) {
                    error = ErrorObject(selected.error());
                } else {
                    // The route is on once the active profile shows the change: a connection
                    // started right after connects with the route, not the profile before.
                    const std::function<bool()> shown = [&activeProfile, active] {
                        // The state is compared with the profile read before the selection. With
                        // profile A active before, this is false while the state loads or still
                        // holds A, and true once it holds another. An error state ends the wait
                        // too, so it cannot hang on a profile that never loads.
                        const AsyncState state = activeProfile.state();
                        return state.hasError() || (state.hasData() && activeProfile.value() != active);
                    };
                    co_await waitFor(&activeProfile, &ActiveProfile::changed, shown);
                }
            }
        } catch (...) {
            error = ErrorObject::fromCurrentException();
        }
        // Only a preference that this call turned on is turned back; one that was on before stays
        // on.
        if (error && !previous)
            entry.write(previous);
    }
    if (error) {
        log().warning(QStringLiteral("failed to enable emergency"), *error);
        showFailure(container, t, *error);
        if (self)
            self->m_value.setData(previous);
        co_return false;
    }
    if (self)
        self->m_value.setData(true);
    co_return true;
}

// Nothing here suspends, so the members are used directly without a QPointer. The connection is
// left to runSwitch.
QCoro::Task<bool> EmergencyNotifier::disable() {
    if (!m_value.state().hasData())
        co_return false;
    const bool previous = m_value.value();
    log().debug(QStringLiteral("disabling emergency"));
    m_value.setLoading();
    if (!m_entry.write(false)) {
        const ErrorObject error(QStringLiteral("could not store [%1]").arg(m_entry.key()));
        log().warning(QStringLiteral("failed to disable emergency"), error);
        showFailure(m_container, m_translations, error);
        // Leaves loading again. Without this, later calls of enable and disable would find no data
        // and be ignored.
        m_value.setData(previous);
        co_return false;
    }
    m_value.setData(false);
    co_return true;
}

// The queued call has this object as its context, so it is dropped if the notifier is destroyed
// before the event loop reaches it.
void EmergencyNotifier::switchRoute(bool on) {
    // After the current event: the view that asked is done handling it.
    QMetaObject::invokeMethod(
        this, [this, on] { runDetached(runSwitch(on), QStringLiteral("switching the emergency route")); },
        Qt::QueuedConnection);
}

QCoro::Task<void> EmergencyNotifier::runSwitch(bool on) {
    QPointer<EmergencyNotifier> self(this);
    AppContainer &container = m_container;
    bool done = false;
    if (on)
        done = co_await enable();
    else
        done = co_await disable();
    if (done) {
        // On: connect through the route; connected already, the new active profile moves the
        // connection to it. Off: disconnect; a disconnected client stays so (a toggle would
        // connect, through the route still active).
        ConnectionNotifier &connection = container.get<ConnectionNotifier>();
        // On while disconnected connects, and off while connected disconnects. When both values
        // are equal, nothing is toggled.
        if (on != connection.isConnected())
            runDetached(connection.toggleConnection(), QStringLiteral("toggling the connection"));
    }
    // done tells whether the route was switched, not whether the connection followed; the toggle
    // may still be running.
    if (self)
        Q_EMIT self->switchFinished(done);
}

void registerEmergencyHolder(AppContainer &container) {
    container.registerHolder(
        kEmergencyName, [](AppContainer &c, const QVariant &) -> QObject * { return new EmergencyNotifier(c); }, 0ms);
}

#include "moc_emergency_notifier.cpp"
