/*
 * Reads and writes profile rows through one table accessor and hands database failures back as
 * values. Single-row reads go through selectOne, while the watches run their query again when the
 * table changes. Writes run inside a transaction. The two that can mark a row active call
 * clearActiveMarksFor before they touch the row, which keeps at most one row active.
 */
#include "engine/profile/profile_dao.h"

#include "core/container/app_container.h"
#include "core/database/type_converters.h"

namespace {
// The active-profile watch depends on this name, so it has to equal the one in
// ProfileEntries::definition().
const QString kTable = QStringLiteral("profile_entries");
}  // namespace

std::unique_ptr<ProfileDataSource> ProfileDataSource::create(AppContainer &c) {
    return std::make_unique<ProfileDao>(c.get<AppDatabase>());
}

// Finding no row is a success holding an empty optional; only a failed query gives a failure.
// Further rows are ignored, so a clause that can match several should limit itself.
Result<std::optional<ProfileEntry>, DatabaseFailure> ProfileDao::selectOne(const SqlClause &clause) const {
    auto rows = m_table.select(clause);
    if (!rows)
        return failure(rows.error());
    if (rows->isEmpty())
        return std::optional<ProfileEntry>();
    return std::optional<ProfileEntry>(rows->first());
}

QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> ProfileDao::getById(QString id) {
    co_return selectOne({QStringLiteral("WHERE \"id\" = ?"), {id}});
}

QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> ProfileDao::getByName(QString name) {
    co_return selectOne({QStringLiteral("WHERE \"name\" = ? LIMIT 1"), {name}});
}

EventStream<Result<std::optional<ProfileEntry>, DatabaseFailure>> ProfileDao::watchActiveProfile() {
    // The query runs again later, so it captures a copy of the DAO and does not rely on this
    // object still existing.
    const ProfileDao self = *this;
    return m_table.database().watch<std::optional<ProfileEntry>>(
        {kTable}, [self] { return self.selectOne({QStringLiteral("WHERE \"active\" = ? LIMIT 1"), {1}}); });
}

// The division is between integers: 500 used of 1000 gives 0 and is usable, 1000 of 1000 gives 1
// and is not.
SqlClause ProfileDao::allRowsOrder(SortMode sortMode, const QDateTime &now) {
    // Usable: ((download + upload) / total) is null or below 1, and (expire <= now) is null or
    // false. SQLite's integer division by 0 gives null, which counts as usable.
    const QString ratio = QStringLiteral("((\"download\" + \"upload\") / \"total\")");
    // The column is TEXT, so this compares characters, and "now" must be bound as text too.
    const QString expired = QStringLiteral("(\"expire\" <= ?)");
    const QString usable = QStringLiteral("((%1 IS NULL OR %1 < 1) AND (%2 IS NULL OR %2 = 0))").arg(ratio, expired);
    const QString order = sortMode == SortMode::ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // An invalid clock would make every expiry compare as null; the current time is always valid.
    const QString nowText = DateTimeConverter::toSql(now).value_or(QString());
    // The expiry test occurs twice in the usable expression, each with its own placeholder, hence
    // the same time bound twice.
    return {QStringLiteral("ORDER BY \"active\" DESC, %1 DESC, \"last_update\" %2").arg(usable, order), {nowText, nowText}};
}

EventStream<Result<QList<ProfileEntry>, DatabaseFailure>> ProfileDao::watchAll(ProfilesSort, SortMode sortMode) {
    return m_table.watch(allRowsOrder(sortMode, QDateTime::currentDateTime()));
}

Result<void, DatabaseFailure> ProfileDao::clearActiveMarksFor(const ProfileEntriesCompanion &row) const {
    // An absent or false mark leaves the other rows alone.
    if (!row.active.present() || !row.active.value())
        return {};
    ProfileEntriesCompanion clear;
    clear.active = false;
    // The empty clause updates every row, the target included, so this must run before the new
    // mark is written or it would erase it.
    auto cleared = m_table.update(clear, {});
    if (!cleared)
        return failure(cleared.error());
    return {};
}

QCoro::Task<Result<void, DatabaseFailure>> ProfileDao::insert(ProfileEntriesCompanion row) {
    co_return m_table.database().transaction([&]() -> Result<void, DatabaseFailure> {
        if (auto cleared = clearActiveMarksFor(row); !cleared)
            return cleared;
        return m_table.insert(row);
    });
}

QCoro::Task<Result<void, DatabaseFailure>> ProfileDao::edit(QString id, ProfileEntriesCompanion changes) {
    co_return m_table.database().transaction([&]() -> Result<void, DatabaseFailure> {
        if (auto cleared = clearActiveMarksFor(changes); !cleared)
            return cleared;
        // Replaces a last update the caller may have put in the changes.
        changes.lastUpdate = QDateTime::currentDateTime();
        auto updated = m_table.update(changes, {QStringLiteral("WHERE \"id\" = ?"), {id}});
        if (!updated)
            return failure(updated.error());
        return {};
    });
}

// Deleting the active row marks no other row, so the active-profile watch then gives none.
QCoro::Task<Result<void, DatabaseFailure>> ProfileDao::deleteById(QString id) {
    co_return m_table.database().transaction([&]() -> Result<void, DatabaseFailure> {
        auto removed = m_table.remove({QStringLiteral("WHERE \"id\" = ?"), {id}});
        if (!removed)
            return failure(removed.error());
        return {};
    });
}
