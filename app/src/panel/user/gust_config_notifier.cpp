/*
 * Fetches the guest configuration once, on construction, and answers the sign-up form's two
 * questions from it. Until data is there, the getters fall back to no suffixes and no code row.
 */
#include "panel/user/gust_config_notifier.h"

#include "panel/user/user_repository.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

GustConfigNotifier::GustConfigNotifier(UserRepository &users, const Translations &t, QObject *parent)
    : QObject(parent), m_users(users), m_value(t, [this] { Q_EMIT changed(); }, GustConfigEntity::empty()) {
    // Started in the body, when m_users, which fetch() uses, and m_value are both initialised.
    m_value.load(fetch());
}

QCoro::Task<Result<GustConfigEntity, UserFailure>> GustConfigNotifier::fetch() {
    QCoro::Task<Result<GustConfigEntity, UserFailure>> running = m_users.getGustConfig();
    co_return co_await std::move(running);
}

QStringList GustConfigNotifier::whitelist() const {
    if (!m_value.state().hasData())
        return {};
    // Reads the derived whitelist field, not the raw suffix value; an unset one counts as empty.
    return m_value.value().whitelist.value_or(QStringList());
}

bool GustConfigNotifier::emailVerify() const {
    // Only 1 turns the row on: a missing flag counts as 0, and a 2 would give false as well.
    return m_value.state().hasData() && m_value.value().isEmailVerify.value_or(0) == 1;
}

void registerGustConfigHolder(AppContainer &container) {
    container.registerHolder<GustConfigNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new GustConfigNotifier(c.get<UserRepository>(), c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds(0));
}

#include "moc_gust_config_notifier.cpp"
