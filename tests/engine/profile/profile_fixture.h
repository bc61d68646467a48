#pragma once

// The profile feature over real boundaries: a SQLite file and a "configs" folder in a
// temporary folder, the development core checking downloads and content, and a local HTTP
// server serving subscriptions. The container holds the same services the app has.

#include "app_schema.h"
#include "providers.h"
#include "core/async/first_value.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/directories/app_directories.h"
#include "core/haptic/haptic_service.h"
#include "core/http_client/app_http_client.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "engine/profile/active_profile.h"
#include "engine/profile/add_profile.h"
#include "engine/profile/profile_dao.h"
#include "engine/profile/profile_holders.h"
#include "engine/profile/profile_mappers.h"
#include "engine/profile/profile_path_resolver.h"
#include "engine/profile/profile_repository.h"
#include "engine/profile/profiles_overview_notifier.h"
#include "core/platform/haptic_feedback.h"
#include "core/singbox/singbox_service.h"
#include "support/async.h"
#include "support/dev_core.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QHttpServerResponder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Share links the development core reads (Shadowsocks, aes-256-gcm).
inline QByteArray shareLinks(const QByteArray &name = "Tokyo") {
    return "ss://" + QByteArray("aes-256-gcm:pw").toBase64() + "@s.example.com:8388#" + name + "\n";
}

// Holds every request of a path after the first `served` ones until release(): a download
// that is under way for as long as the test needs.
struct HeldReplies {
    HeldReplies(LocalHttpServer &server, const QByteArray &path, int served, LocalHttpServer::Reply reply)
        : reply(std::move(reply)) {
        server.raw(path, [this, served, count = 0](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) mutable {
            if (count++ < served)
                LocalHttpServer::write(responder, this->reply.status, this->reply.body, this->reply.headers);
            else
                held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        });
    }
    void release() {
        for (auto &responder : held)
            LocalHttpServer::write(*responder, reply.status, reply.body, reply.headers);
        held.clear();
    }
    LocalHttpServer::Reply reply;
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
};

struct ProfileFixture {
    // `userAgent`: the shared HTTP client's (a panel answers by it).
    explicit ProfileFixture(QString userAgent = QStringLiteral("test-agent")) {
        container.provideInstance(std::make_unique<AppDirectories>(AppDirectories{dir.path(), QDir::tempPath(), dir.path()}));
        container.provide<AppDatabase>([this](AppContainer &) {
            return std::make_unique<AppDatabase>(DatabaseConnection([path = dir.filePath("db.sqlite")] { return path; }),
                                                 appSchema());
        });
        container.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
        container.provide<AppHttpClient>([userAgent](AppContainer &) {
            return std::make_unique<AppHttpClient>(false, 5000ms, userAgent, HttpRetryPolicy{{}});
        });
        container.provide<HapticFeedback>([](AppContainer &) { return std::make_unique<NoHapticFeedback>(); });
        container.provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{Environment::dev}));
        registerProfileHolders(container);
        ProfileRepository &r = repository();
        auto ready = runTask(r.init());
        EXPECT_TRUE(ready);
    }

    ProfileRepository &repository() { return container.get<ProfileRepository>(); }
    ProfilePathResolver paths() const { return ProfilePathResolver(dir.path()); }
    // Every row, in the list's order (active first).
    QList<ProfileEntity> all() {
        auto list = runTask(firstValue(repository().watchAll()));
        EXPECT_TRUE(list);
        return list ? *list : QList<ProfileEntity>();
    }
    std::optional<ProfileEntry> row(const QString &id) {
        auto found = runTask(ProfileDao(container.get<AppDatabase>()).getById(id));
        return found ? *found : std::nullopt;
    }
    // The subscription profile as the repository reads it.
    RemoteProfileEntity remote(const QString &id = kAutoProfileId) {
        const auto stored = row(id);
        EXPECT_TRUE(stored && stored->type == ProfileType::remote);
        return stored ? *ProfileEntryMapper::toEntity(*stored).remote() : RemoteProfileEntity{};
    }
    QStringList activeIds() {
        QStringList ids;
        for (const auto &p : all())
            if (p.active())
                ids << p.id();
        return ids;
    }
    // Files of "configs" other than the profiles' own configurations.
    QStringList leftovers() const {
        return QDir(paths().directory()).entryList({"*.tmp.json", "*.new.json", "*.old.json"}, QDir::Files);
    }
    QByteArray configOf(const QString &id) const {
        QFile file(paths().file(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString subscription(const QByteArray &path) const { return server.url(QString::fromUtf8(path)).toString(); }

    ScopedLogCapture logs;
    DevCoreEnvironment core;
    QTemporaryDir dir;
    LocalHttpServer server;
    AppContainer container;
};

