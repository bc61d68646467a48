#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

class AppContainer;

// One stored preference value, with its kind kept exactly.
using PrefValue = std::variant<QString, bool, qint64, double, QStringList>;

QString prefKindName(const PrefValue &value);  // "String", "bool", "int", "double", "List<String>"
QString prefValueText(const PrefValue &value);  // for log lines

// The application's key-value preferences: one JSON object in the configuration folder,
// read into memory when opened and rewritten atomically, owner-only, on every change.
// Stored values of a kind the store does not read are kept in the file as they were found.
// `changed(key)` is the one signal every holder of a key follows.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // Opens the store at `path`; a missing file is created by the first change. A file that
    // is not a JSON object is moved aside ("<file>.corrupt", then ".corrupt.1", ...) and the
    // store starts empty; a file that cannot be read or moved aside throws.
    static std::unique_ptr<PreferencesStore> open(const QString &path);
    static std::unique_ptr<PreferencesStore> create(AppContainer &container);  // at defaultPath()
    static QString defaultPath();  // <config>/preferences.json

    std::optional<PrefValue> get(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    // Both answer whether the change reached the disk; on failure memory and file are left
    // as they were. A change that changes nothing writes nothing.
    bool set(const QString &key, const PrefValue &value);
    bool remove(const QString &key);
    // For values that can be made again (times of the last check, ...): memory and watchers
    // at once, the file with the next save, or after `kLaterSaveDelay`, or when the store
    // goes, whichever comes first. Keeps such a value from costing a disk sync on the way to
    // the first frame.
    void setLater(const QString &key, const PrefValue &value);
    static constexpr std::chrono::seconds kLaterSaveDelay{60};
    void setLaterSaveDelay(std::chrono::milliseconds delay) { m_laterSave.setInterval(delay); }
    // Writes a value kept by setLater() now; true when nothing was waiting.
    bool flush();
    ~PreferencesStore() override;

    const QString &path() const { return m_path; }
    // No file was there when the store opened: nothing was ever kept by this client here (a
    // file moved aside as unreadable does not count).
    bool isNew() const { return m_new; }

Q_SIGNALS:
    void changed(const QString &key);

private:
    friend class PreferencesBatch;
    explicit PreferencesStore(QString path);
    bool save(const QHash<QString, PrefValue> &values, const QJsonObject &unread) const;

    QString m_path;
    QHash<QString, PrefValue> m_values;
    QJsonObject m_unread;  // values of kinds not read here, written back untouched
    bool m_new = false;
    QTimer m_laterSave;    // running while a setLater() value is not in the file yet
};

// Several changes to a store saved in one write. Reads through the batch see its own
// changes; nothing reaches the store, the file or the watchers before commit().
class PreferencesBatch {
public:
    explicit PreferencesBatch(PreferencesStore &store) : m_store(store) {}

    std::optional<PrefValue> get(const QString &key) const;
    void set(const QString &key, const PrefValue &value) { m_changes.insert(key, value); }
    void remove(const QString &key) { m_changes.insert(key, std::nullopt); }

    // Saves every change in one write, then signals each changed key. Answers whether the
    // changes reached the disk; on failure the store and its file are left as they were.
    bool commit();

private:
    PreferencesStore &m_store;
    QMap<QString, std::optional<PrefValue>> m_changes;  // nothing: removed
};
