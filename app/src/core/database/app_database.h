#pragma once

#include "core/database/database_connection.h"
#include "core/database/database_failure.h"
#include "core/database/database_schema.h"
#include "core/database/table_updates.h"
#include "core/logger/logger.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppContainer;

// The local database "db.sqlite", holding the tables of the schema it is made with (the
// features own their tables; see DatabaseSchema). Its version is SQLite's user_version.
//
// The file is opened on the first statement, once per run: a new file gets the schema's
// tables and starting rows; an older one is migrated a version at a time, each step with its
// version in one transaction, so a later start resumes after the last completed step. A
// damaged file (not SQLite, cut short, broken pages) is kept aside under a new name, logged,
// and replaced by a new database: the profiles come back with the next subscription sync. A
// file whose version is newer than this code knows is left untouched. When opening fails,
// every statement of the run answers that failure and the file is not tried again.
//
// Everything runs on the UI thread; each statement blocks the loop while it runs.
class AppDatabase {
    VARCEL_INFRA_LOGGER(AppDatabase)
public:
    AppDatabase(DatabaseConnection connection, DatabaseSchema schema);
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;
    ~AppDatabase();

    // Over openConnection() and the container's DatabaseSchema (put in place by the app's
    // providers); kept by the container for the life of the process.
    static std::unique_ptr<AppDatabase> create(AppContainer &container);

    Result<void, DatabaseFailure> ensureOpen();
    // One statement, its values bound.
    Result<QSqlQuery, DatabaseFailure> execute(const QString &sql, const QVariantList &values = {});
    // A statement that changes `table`; answers the number of rows it changed. Watchers of
    // the table hear of a change once it is committed.
    Result<int, DatabaseFailure> write(const QString &table, const QString &sql, const QVariantList &values = {});

    // Runs `work` (which answers a Result<T, DatabaseFailure>) in one transaction: committed
    // when it succeeds, rolled back when it fails or throws. Transactions nest.
    template <class Work>
    auto transaction(Work &&work) -> decltype(work());

    // The query's result now and again after each committed change of one of the tables.
    // The query first runs when the stream's first listener comes; the stream is kept, and
    // follows the tables, until its last listener leaves. Each call makes a stream of its
    // own, for one follower as a rule (a later listener hears from the next change on).
    template <class T>
    EventStream<Result<T, DatabaseFailure>> watch(QStringList tables, std::function<Result<T, DatabaseFailure>()> query);

    // The database file; empty until the first statement resolved it.
    const QString &file() const { return m_connection.file(); }

private:
    enum class State { closed, opening, open, failed };

    Result<void, DatabaseFailure> openAndMigrate();
    Result<void, DatabaseFailure> migrateFrom(int version);
    Result<void, DatabaseFailure> setUserVersion(int version);
    // The outermost transaction is BEGIN … COMMIT or ROLLBACK, so that one rolled back
    // leaves the file as it was; inner ones are savepoints.
    Result<void, DatabaseFailure> beginTransaction();
    Result<void, DatabaseFailure> endTransaction(bool commit);

    DatabaseConnection m_connection;
    DatabaseSchema m_schema;
    State m_state = State::closed;
    std::optional<DatabaseFailure> m_openFailure;
    int m_depth = 0;
    QSet<QString> m_uncommitted;  // tables changed in the transaction under way
    std::shared_ptr<TableUpdates> m_updates = std::make_shared<TableUpdates>();
};

template <class Work>
auto AppDatabase::transaction(Work &&work) -> decltype(work()) {
    using R = decltype(work());
    if (auto begun = beginTransaction(); !begun)
        return R(failure(begun.error()));
    ++m_depth;
    std::optional<R> result;
    try {
        result.emplace(work());
    } catch (...) {
        --m_depth;
        endTransaction(false);
        throw;
    }
    --m_depth;
    auto ended = endTransaction(bool(*result));
    if (!ended && *result)
        return R(failure(ended.error()));
    return std::move(*result);
}

template <class T>
EventStream<Result<T, DatabaseFailure>> AppDatabase::watch(QStringList tables,
                                                           std::function<Result<T, DatabaseFailure>()> query) {
    using Stream = EventStream<Result<T, DatabaseFailure>>;
    const std::weak_ptr<TableUpdates> updates = m_updates;
    auto id = std::make_shared<quint64>(0);
    typename Stream::Hooks hooks;
    hooks.onFirstListen = [updates, id] {
        if (auto u = updates.lock())
            u->start(*id);
    };
    hooks.onLastCancel = [updates, id] {
        if (auto u = updates.lock())
            u->release(*id);
    };
    Stream stream(std::move(hooks));
    *id = m_updates->add(std::move(tables), [stream, query = std::move(query)] { stream.add(query()); });
    return stream;
}
