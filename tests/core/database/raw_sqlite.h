#pragma once

// Direct access to a database file beside the code under test: building files of older
// schema versions and looking at what a run left in them.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <gtest/gtest.h>

class RawSqlite {
public:
    explicit RawSqlite(const QString &path) : m_name(QStringLiteral("raw-%1").arg(++counter())) {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~RawSqlite() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    void exec(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const auto &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Each row's values joined by "|", NULL as "NULL".
    QStringList rows(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << values.join(u'|');
        }
        return out;
    }
    int userVersion() { return rows(QStringLiteral("PRAGMA user_version")).value(0).toInt(); }
    // Every table and index with its SQL, as SQLite keeps them.
    QStringList schema() { return rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")); }

private:
    static int &counter() {
        static int n = 0;
        return n;
    }
    QString m_name;
};

inline QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of the schema versions before the current one, as those versions wrote them.
inline void writeVersion1File(const QString &path) {
    RawSqlite raw(path);
    raw.exec(R"(CREATE TABLE "profile_entries" ("id" TEXT NOT NULL, "active" INTEGER NOT NULL, "name" TEXT NOT NULL, )"
             R"("url" TEXT NULL, "last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, )"
             R"("download" INTEGER NULL, "total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, )"
             R"("support_url" TEXT NULL, PRIMARY KEY ("id")))");
    raw.exec("PRAGMA user_version = 1");
}

inline void writeVersion2File(const QString &path) {
    RawSqlite raw(path);
    raw.exec(R"(CREATE TABLE "profile_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
             R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "url" TEXT NULL, )"
             R"("last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, )"
             R"("download" INTEGER NULL, "total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, )"
             R"("support_url" TEXT NULL, PRIMARY KEY ("id")))");
    raw.exec("PRAGMA user_version = 2");
}
