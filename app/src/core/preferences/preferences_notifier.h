#pragma once

#include "core/preferences/preferences_entry.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The part of a preference holder that views see: the value and the two actions.
class PreferenceHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased from the container or read from a preferences service")
    Q_PROPERTY(QVariant value READ variantValue NOTIFY changed)
    Q_PROPERTY(QString key READ key CONSTANT)
public:
    using QObject::QObject;
    virtual QString key() const = 0;
    virtual QVariant variantValue() const = 0;
    // Writes the value (an enumeration by its member name); the state changes only when the
    // store accepted it.
    Q_INVOKABLE virtual bool updateFromVariant(const QVariant &value) = 0;
    // Removes the stored value and reads the entry again, so the default shows.
    Q_INVOKABLE virtual void reset() = 0;

Q_SIGNALS:
    void changed();
};

// Views see and set an enumeration by its member name: memberName(value) and
// memberByName(name, E{}), found next to the enumeration.
template <class T>
QVariant toVariant(const T &value) {
    if constexpr (std::is_enum_v<T>)
        return memberName(value);
    else
        return QVariant::fromValue(value);
}

template <class T>
std::optional<T> fromVariant(const QVariant &value) {
    if constexpr (std::is_enum_v<T>) {
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return memberByName(value.toString(), T{});
    } else {
        if (!value.canConvert<T>())
            return std::nullopt;
        return value.value<T>();
    }
}

// An observable state over one preference entry. The store is its one truth: every change
// of the key, through this holder or any other path, is read again and signalled.
template <class T, class P = T>
class PreferencesNotifier : public PreferenceHolder {
public:
    explicit PreferencesNotifier(PreferencesEntry<T, P> entry, QObject *parent = nullptr)
        : PreferenceHolder(parent), m_entry(std::move(entry)), m_value(m_entry.read()) {
        connect(m_entry.store(), &PreferencesStore::changed, this, [this](const QString &key) {
            if (key != m_entry.key())
                return;
            m_value = m_entry.read();
            Q_EMIT changed();
        });
    }

    // What the store holds, read through the entry (so a value written may read back in its
    // stored form, e.g. a duration in whole seconds).
    const T &value() const { return m_value; }
    PreferencesEntry<T, P> &entry() { return m_entry; }

    bool update(const T &value) { return m_entry.write(value); }

    void reset() override { m_entry.remove(); }

    QString key() const override { return m_entry.key(); }
    QVariant variantValue() const override { return toVariant(m_value); }
    bool updateFromVariant(const QVariant &value) override {
        auto typed = fromVariant<T>(value);
        return typed && update(*typed);
    }

private:
    PreferencesEntry<T, P> m_entry;
    T m_value;
};
