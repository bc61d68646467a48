#pragma once

#include "core/database/database_failure.h"
#include "core/database/table_definition.h"
#include "core/utils/result.h"

#include <QList>
#include <QMap>
#include <functional>

class AppDatabase;

// Work on the database inside the transaction of an opening step: the rows a new file starts
// with, or the passage of an older file to the next schema version.
using SchemaWork = std::function<Result<void, DatabaseFailure>(AppDatabase &)>;

// What the database holds, handed to it by whoever makes it: the tables live with the
// features that read and write them.
struct DatabaseSchema {
    // The version a file is brought to (SQLite's user_version); 0 is a new, empty file.
    int version = 0;
    // Created in this order in a new file.
    QList<TableDefinition> tables;
    // Run in order once the tables of a new file are made.
    QList<SchemaWork> populate;
    // Keyed by the version a step starts from: the step from 1 brings a file to version 2.
    QMap<int, SchemaWork> migrations;
};
