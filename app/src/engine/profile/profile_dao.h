#pragma once

#include "core/database/database_failure.h"
#include "core/database/table_accessor.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_entries.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

class AppContainer;

// The profile rows, as the repository reads and writes them. Database failures reach the
// caller unchanged. At most one row is active: a write that marks a row active first clears
// every mark, in the same transaction.
class ProfileDataSource {
public:
    virtual ~ProfileDataSource() = default;
    // A ProfileDao over the container's database.
    static std::unique_ptr<ProfileDataSource> create(AppContainer &container);

    virtual QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> getById(QString id) = 0;
    // One of the rows with that name.
    virtual QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> getByName(QString name) = 0;
    // The active row or none, now and after every change of the table.
    virtual EventStream<Result<std::optional<ProfileEntry>, DatabaseFailure>> watchActiveProfile() = 0;
    // Every row, the active one first, then the usable ones (traffic left, not expired; "now"
    // taken when the watch starts), then by last update in `sortMode`; `sort` does not change
    // the order.
    virtual EventStream<Result<QList<ProfileEntry>, DatabaseFailure>> watchAll(ProfilesSort sort, SortMode sortMode) = 0;
    // A plain insert: an existing id fails.
    virtual QCoro::Task<Result<void, DatabaseFailure>> insert(ProfileEntriesCompanion row) = 0;
    // Writes the present columns of the row with that id and stamps its last update with now.
    virtual QCoro::Task<Result<void, DatabaseFailure>> edit(QString id, ProfileEntriesCompanion changes) = 0;
    virtual QCoro::Task<Result<void, DatabaseFailure>> deleteById(QString id) = 0;
};

class ProfileDao : public ProfileDataSource {
public:
    explicit ProfileDao(AppDatabase &database) : m_table(database) {}

    QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> getById(QString id) override;
    QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> getByName(QString name) override;
    EventStream<Result<std::optional<ProfileEntry>, DatabaseFailure>> watchActiveProfile() override;
    EventStream<Result<QList<ProfileEntry>, DatabaseFailure>> watchAll(ProfilesSort sort, SortMode sortMode) override;
    QCoro::Task<Result<void, DatabaseFailure>> insert(ProfileEntriesCompanion row) override;
    QCoro::Task<Result<void, DatabaseFailure>> edit(QString id, ProfileEntriesCompanion changes) override;
    QCoro::Task<Result<void, DatabaseFailure>> deleteById(QString id) override;

    // The ordering watchAll uses, with "now" given (exposed for its statement only).
    static SqlClause allRowsOrder(SortMode sortMode, const QDateTime &now);

private:
    Result<std::optional<ProfileEntry>, DatabaseFailure> selectOne(const SqlClause &clause) const;
    // Clears every active mark when `row` sets one.
    Result<void, DatabaseFailure> clearActiveMarksFor(const ProfileEntriesCompanion &row) const;

    TableAccessor<ProfileEntries> m_table;
};
