#pragma once

// Table "profile_entries": one row per proxy profile.

#include "core/database/table_accessor.h"
#include "core/database/table_definition.h"
#include "core/database/value.h"
#include "engine/profile/profile_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

struct ProfileEntry {
    QString id;
    ProfileType type = ProfileType::remote;
    bool active = false;
    QString name;
    std::optional<QString> url;
    QDateTime lastUpdate;
    std::optional<std::chrono::microseconds> updateInterval;
    std::optional<qint64> upload;
    std::optional<qint64> download;
    std::optional<qint64> total;
    std::optional<QDateTime> expire;
    std::optional<QString> webPageUrl;
    std::optional<QString> supportUrl;

    bool operator==(const ProfileEntry &) const = default;
    // "ProfileEntry(id: …, type: ProfileType.remote, …, supportUrl: null)"
    QString toString() const;
    // Keyed by field name; the type by name, date-times as milliseconds since the epoch, the
    // update interval in whole seconds.
    QJsonObject toJson() const;
};
size_t qHash(const ProfileEntry &row, size_t seed = 0);

// A partial row: each column absent or present (see Value).
struct ProfileEntriesCompanion {
    Value<QString> id{};
    Value<ProfileType> type{};
    Value<bool> active{};
    Value<QString> name{};
    Value<std::optional<QString>> url{};
    Value<QDateTime> lastUpdate{};
    Value<std::optional<std::chrono::microseconds>> updateInterval{};
    Value<std::optional<qint64>> upload{};
    Value<std::optional<qint64>> download{};
    Value<std::optional<qint64>> total{};
    Value<std::optional<QDateTime>> expire{};
    Value<std::optional<QString>> webPageUrl{};
    Value<std::optional<QString>> supportUrl{};
    Value<qint64> rowid{};

    // The five required columns present; give the optional ones with copyWith.
    static ProfileEntriesCompanion insert(QString id, ProfileType type, bool active, QString name, QDateTime lastUpdate);
    // This partial row with the columns present in `changes` replaced.
    ProfileEntriesCompanion copyWith(const ProfileEntriesCompanion &changes) const;

    bool operator==(const ProfileEntriesCompanion &) const = default;
    // "ProfileEntriesCompanion(id: Value(…), …, rowid: Value.absent())"
    QString toString() const;
};

// The table's definition and the passages between its rows and SQL.
struct ProfileEntries {
    using Row = ProfileEntry;
    using Companion = ProfileEntriesCompanion;

    static const TableDefinition &definition();
    static Result<ProfileEntry, DatabaseFailure> read(const QSqlRecord &record, const QString &prefix = {});
    static Result<BoundColumns, DatabaseFailure> write(const ProfileEntriesCompanion &row);

    // The step from schema version 1, which had no "type" (every profile then was a
    // subscription), to version 2.
    static Result<void, DatabaseFailure> migrateFromVersion1(AppDatabase &database);
};

TableAccessor<ProfileEntries> profileEntries(AppDatabase &database);
