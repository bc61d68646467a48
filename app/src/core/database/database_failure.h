#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"

// Failures of the local database. Repositories wrap them in their own unexpected case; they
// present as "Unexpected Error" with the detail below it.

// The file could not be opened or brought to the current schema. Every statement of the run
// answers this failure.
struct DatabaseOpenFailure {
    static constexpr const char *caseName = "openFailed";
    QString file;
    QString message;
    QList<QPair<QString, QString>> fields() const {
        return {{QStringLiteral("file"), file}, {QStringLiteral("message"), message}};
    }
    bool operator==(const DatabaseOpenFailure &) const = default;
};

// SQLite refused a statement (a constraint, a missing table, a read-only file, ...).
struct DatabaseQueryFailure : MessageFields {
    static constexpr const char *caseName = "queryFailed";
    using MessageFields::MessageFields;
    bool operator==(const DatabaseQueryFailure &) const = default;
};

// A value that cannot be written, or a stored value that cannot be read; `column` is
// "table.column".
struct DatabaseInvalidValueFailure {
    static constexpr const char *caseName = "invalidValue";
    QString column;
    QString message;
    QList<QPair<QString, QString>> fields() const {
        return {{QStringLiteral("column"), column}, {QStringLiteral("message"), message}};
    }
    bool operator==(const DatabaseInvalidValueFailure &) const = default;
};

class DatabaseFailure
    : public FailureFamily<DatabaseFailure, DatabaseOpenFailure, DatabaseQueryFailure, DatabaseInvalidValueFailure> {
public:
    static constexpr const char *name = "DatabaseFailure";
    using FailureFamily::FailureFamily;

    static DatabaseFailure invalidValue(const QString &table, const QString &column, const QString &message) {
        return DatabaseInvalidValueFailure{table + u'.' + column, message};
    }

    // One line for the user and the logs: "cannot open database file /…/db.sqlite: …"
    QString detail() const;
    PresentationPair present(const Translations &t) const override;
};
