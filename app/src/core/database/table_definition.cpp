/*
 * Builds a table's SQL, checks partial rows before they are written, and converts between typed
 * fields and SQL values. RecordReader and ColumnWriter both keep the first failure and let the
 * caller carry on with placeholder values, so a whole row can be handled without checking each
 * field. The result counts only once `finish` has been asked, since it answers either that failure
 * or the data.
 */
#include "core/database/table_definition.h"

#include "core/database/type_converters.h"

QStringList TableDefinition::columnNames() const {
    QStringList names;
    for (const auto &c : columns)
        names << c.name;
    return names;
}

QString TableDefinition::createSql() const {
    QStringList parts;
    for (const auto &c : columns) {
        // A boolean column active becomes "active" INTEGER NOT NULL CHECK ("active" IN (0, 1)).
        QString part = quotedName(c.name) + u' ' + c.sqlType + (c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
        if (c.boolean)
            part += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quotedName(c.name));
        parts << part;
    }
    // SQLite's grammar wants table constraints after the last column, so they are appended at the
    // end.
    parts << constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quotedName(name), parts.join(QStringLiteral(", ")));
}

Result<void, DatabaseFailure> checkBeforeWrite(const TableDefinition &table, const BoundColumns &columns,
                                               WriteKind kind) {
    // Walks the table's columns rather than the bound ones, so the failure follows table order and
    // a bound "rowid", unless declared as a column, passes unchecked.
    for (const auto &column : table.columns) {
        const BoundColumn *bound = nullptr;
        for (const auto &b : columns)
            if (b.name == column.name)
                bound = &b;
        if (!bound) {
            // An update may leave a NOT NULL column out, because the stored value stays; an insert
            // would have nothing to put there.
            if (kind == WriteKind::insert && !column.nullable)
                return failure(DatabaseFailure::invalidValue(table.name, column.name, QStringLiteral("is required")));
            continue;
        }
        // A NULL value also converts to an empty string, so it is refused here too.
        if (column.nonEmpty && bound->value.toString().isEmpty())
            return failure(DatabaseFailure::invalidValue(table.name, column.name,
                                                         QStringLiteral("must be at least 1 character long")));
    }
    return {};
}

// The record is held by reference and must outlive the reader; the table name serves only the
// failure messages.
RecordReader::RecordReader(const QSqlRecord &record, QString table, QString prefix)
    : m_record(record), m_table(std::move(table)), m_prefix(std::move(prefix)) {}

void RecordReader::fail(const char *column, const QString &message) {
    if (!m_failure)
        m_failure = DatabaseFailure::invalidValue(m_table, QString::fromLatin1(column), message);
}

std::optional<QVariant> RecordReader::field(const char *column) {
    // Once a read has failed, later ones stop here and yield nothing.
    if (m_failure)
        return std::nullopt;
    // With prefix "p", column "id" is looked up as "p.id", so a joined query must alias its
    // columns that way.
    const QString name = m_prefix.isEmpty() ? QString::fromLatin1(column) : m_prefix + u'.' + QLatin1String(column);
    const int index = m_record.indexOf(name);
    if (index < 0) {
        fail(column, QStringLiteral("missing from the result"));
        return std::nullopt;
    }
    return m_record.value(index);
}

// An empty answer means a failure is already recorded, so callers can return a placeholder without
// reporting again.
std::optional<QVariant> RecordReader::nonNull(const char *column) {
    auto value = field(column);
    if (value && value->isNull()) {
        fail(column, QStringLiteral("is NULL"));
        return std::nullopt;
    }
    return value;
}

// NULL gives an empty answer without a failure, while a value of another kind records one. No
// conversion is tried: the text "5" in an integer column fails rather than reading as 5.
std::optional<QVariant> RecordReader::optionalOfKind(const char *column, QMetaType::Type kind, const char *kindName) {
    auto value = field(column);
    if (!value || value->isNull())
        return std::nullopt;
    if (value->typeId() != kind) {
        fail(column, QStringLiteral("holds no %1").arg(QLatin1String(kindName)));
        return std::nullopt;
    }
    return value;
}

std::optional<QString> RecordReader::optionalText(const char *column) {
    const auto value = optionalOfKind(column, QMetaType::QString, "text");
    return value ? std::optional(value->toString()) : std::nullopt;
}

QString RecordReader::text(const char *column) {
    if (!nonNull(column))
        return {};
    // NULL was ruled out above, so the fallback is used only when the value is not text, which has
    // by then been recorded as a failure.
    return optionalText(column).value_or(QString());
}

std::optional<qint64> RecordReader::optionalInteger(const char *column) {
    const auto value = optionalOfKind(column, QMetaType::LongLong, "integer");
    return value ? std::optional(value->toLongLong()) : std::nullopt;
}

bool RecordReader::boolean(const char *column) {
    if (!nonNull(column))
        return false;
    const auto value = optionalInteger(column);
    // A stored 2 records a failure and the method then answers false, so false alone does not
    // prove that 0 was stored.
    if (value && *value != 0 && *value != 1)
        fail(column, QStringLiteral("holds %1, not 0 or 1").arg(*value));
    return value.value_or(0) == 1;
}

std::optional<QDateTime> RecordReader::optionalDateTime(const char *column) {
    const auto stored = optionalText(column);
    if (!stored)
        return std::nullopt;
    auto value = DateTimeConverter::fromSql(*stored);
    if (!value) {
        fail(column, value.error());
        return std::nullopt;
    }
    return *value;
}

QDateTime RecordReader::dateTime(const char *column) {
    if (!nonNull(column))
        return {};
    return optionalDateTime(column).value_or(QDateTime());
}

std::optional<std::chrono::microseconds> RecordReader::optionalDuration(const char *column) {
    const auto stored = optionalInteger(column);
    // NULL passes through the converter as a successful empty value, so only an out-of-range
    // number reaches the failure branch.
    auto value = DurationTypeConverter::fromSql(stored);
    if (!value) {
        fail(column, value.error());
        return std::nullopt;
    }
    return *value;
}

QVariant ColumnWriter::toSql(const char *, const QString &value) const {
    // A null text would bind as NULL; a present text column always holds a text.
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant ColumnWriter::toSql(const char *column, const QDateTime &value) {
    auto text = DateTimeConverter::toSql(value);
    if (!text) {
        if (!m_failure)
            m_failure = DatabaseFailure::invalidValue(m_table, QString::fromLatin1(column), text.error());
        // `add` still appends this empty value to the columns, but `finish` answers the failure
        // instead of the list, so it is never bound.
        return {};
    }
    return *text;
}

QVariant ColumnWriter::toSql(const char *, std::chrono::microseconds value) const {
    // Dereferencing is sound because the converter answers empty only for an empty input, and a
    // plain duration is never empty.
    return *DurationTypeConverter::toSql(value);
}

Result<BoundColumns, DatabaseFailure> ColumnWriter::finish() const {
    if (m_failure)
        return failure(*m_failure);
    return m_columns;
}
