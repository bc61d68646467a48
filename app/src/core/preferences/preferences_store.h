#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// One stored preference value, with its kind kept exactly.
using PrefValue = std::variant<QString, bool, qint64, double, QStringList>;

QString prefKindName(const PrefValue &value);  // "String", "bool", "int", "double", "List<String>"
QString prefValueText(const PrefValue &value);  // for log lines

// The application's key-value preferences: one JSON object in the configuration folder,
// read into memory when opened and rewritten atomically on every change.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // Opens the store at `path`. A file that is not a JSON object is moved aside (kept as
    // "<file>.corrupt") and the store starts empty; an unreadable file throws.
    static std::unique_ptr<PreferencesStore> open(const QString &path);
    static QString defaultPath();  // <config>/preferences.json

    std::optional<PrefValue> get(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    // Both answer whether the change reached the disk; on failure memory is left unchanged.
    bool set(const QString &key, const PrefValue &value);
    bool remove(const QString &key);

    const QString &path() const { return m_path; }

Q_SIGNALS:
    void changed(const QString &key);

private:
    explicit PreferencesStore(QString path) : m_path(std::move(path)) {}
    bool persist(const QHash<QString, PrefValue> &values) const;

    QString m_path;
    QHash<QString, PrefValue> m_values;
};
