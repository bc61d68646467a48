/*
 * Converts one preference between its type T in the program and the kind P in the store. Reading
 * goes through fromStored for the kind, convertStored for the mapping and then the validator;
 * writing goes through toStored and the validator before the store is touched. The conversions
 * signal failure by throwing, and read and write turn that into the default or false, with a
 * warning.
 */
#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_store.h"
#include "core/utils/type_names.h"

#include <QVariant>
#include <functional>
#include <stdexcept>

// A stored kind is one of PrefValue's kinds, read back as itself; a real also reads a whole number.
template <class P, class Variant = PrefValue>
inline constexpr bool isStoredKind = false;
// Unpacks the variant's alternatives and compares P with each one, so a kind added to PrefValue is
// accepted without a change here.
template <class P, class... Kinds>
inline constexpr bool isStoredKind<P, std::variant<Kinds...>> = (std::is_same_v<P, Kinds> || ...);
template <class P>
concept StoredKind = isStoredKind<P>;

// A P that the store can't hold is refused at compile time. The result is empty when the value is
// of another kind.
template <StoredKind P>
std::optional<P> fromStored(const PrefValue &v) {
    if (auto *p = std::get_if<P>(&v))
        return *p;
    // A stored whole 3 reads as 3.0 when P is double. The reverse does not hold: a stored 3.0 read
    // as a whole number gives nothing.
    if constexpr (std::is_same_v<P, double>)
        if (auto *i = std::get_if<qint64>(&v))
            return double(*i);
    return std::nullopt;
}

// One typed, persisted preference. Reading never fails: a missing, mistyped or rejected
// value yields the default and a warning. Writing answers whether the value was stored.
template <class T, class P = T>
class PreferencesEntry {
public:
    using MapFrom = std::function<T(const P &)>;  // may throw to reject a stored value
    using MapTo = std::function<P(const T &)>;
    using Validator = std::function<bool(const T &)>;

    // An empty mapping means the plain C++ conversion between T and P, and an empty validator
    // accepts every value. Types that don't convert implicitly need both mappings, or reads of a
    // stored value yield the default and writes answer false.
    PreferencesEntry(PreferencesStore *store, QString key, T defaultValue, MapFrom mapFrom = {}, MapTo mapTo = {},
                     Validator validator = {})
        : m_store(store), m_key(std::move(key)), m_default(std::move(defaultValue)), m_mapFrom(std::move(mapFrom)),
          m_mapTo(std::move(mapTo)), m_validator(std::move(validator)),
          m_log(QStringLiteral("PreferencesEntry<%1, %2>").arg(typeName<T>(), typeName<P>()),
                Logger::Layer::Infrastructure) {}

    const QString &key() const { return m_key; }
    const T &defaultValue() const { return m_default; }

    // A warning is logged only when something throws, such as a wrong kind or a mapping that
    // rejects the value. A missing key, or a value the validator refuses, yields the default
    // without one.
    T read() const {
        m_log.debug(QStringLiteral("getting persisted preference [%1](%2)").arg(m_key, typeName<T>()));
        try {
            const auto stored = m_store->get(m_key);
            T value = m_default;
            if (stored)
                value = convertStored(*stored);
            if (m_validator && !m_validator(value))
                return m_default;
            return value;
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            m_log.warning(QStringLiteral("error getting preference[%1]: %2").arg(m_key, text), text);
            return m_default;
        }
    }

    bool write(const T &value) {
        try {
            // Converted before validation because the log lines show the stored form. A mapping
            // that throws ends the write here, before the validator runs.
            const P storedForm = toStored(value);
            const PrefValue prefValue = storedForm;
            m_log.debug(QStringLiteral("updating preference [%1](%2) to [%3]")
                            .arg(m_key, typeName<T>(), redacted(prefValueText(prefValue))));
            // The validator judges the T value, not its stored form. The debug line above has been
            // logged by then, so it appears for refused values too.
            if (m_validator && !m_validator(value)) {
                m_log.warning(QStringLiteral("invalid value [%1] for preference [%2](%3)")
                                  .arg(redacted(prefValueText(prefValue)), m_key, typeName<T>()));
                return false;
            }
            // A refusal by the store reaches the caller as false, with no warning from here.
            return m_store->set(m_key, prefValue);
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            m_log.warning(QStringLiteral("error updating preference[%1]: %2").arg(m_key, text), text);
            return false;
        }
    }

    // Once the key is gone, read answers the default again.
    void remove() {
        if (!m_store->remove(m_key))
            m_log.warning(QStringLiteral("error removing preference[%1]: could not write the store").arg(m_key));
    }

    PreferencesStore *store() const { return m_store; }

    // Values of secret preferences never reach a log line.
    void setSecret(bool secret) { m_secret = secret; }

private:
    // Throws on a mismatch, for example a text stored where P is bool; read catches it.
    T convertStored(const PrefValue &stored) const {
        auto typed = fromStored<P>(stored);
        if (!typed)
            throw std::runtime_error(QStringLiteral("type '%1' is not a subtype of type '%2'")
                                         .arg(prefKindName(stored), typeName<P>())
                                         .toStdString());
        // A given mapping wins even where P would convert to T by itself.
        if (m_mapFrom)
            return m_mapFrom(*typed);
        // Decided at compile time, so that the class still builds for pairs such as QString and
        // Region, which have no implicit conversion and rely on the mapping.
        if constexpr (std::is_convertible_v<P, T>)
            return T(*typed);
        else
            throw std::runtime_error("no conversion from the stored value");
    }

    // The mirror of convertStored: the mapping first, then the implicit conversion, otherwise a
    // throw that write catches.
    P toStored(const T &value) const {
        if (m_mapTo)
            return m_mapTo(value);
        if constexpr (std::is_convertible_v<T, P>)
            return P(value);
        else
            throw std::runtime_error("Invalid Type");
    }

    QString redacted(const QString &text) const { return m_secret ? QStringLiteral("[redacted]") : text; }

    // Not owned, and used without a null check by read, write and remove.
    PreferencesStore *m_store;
    QString m_key;
    T m_default;
    MapFrom m_mapFrom;
    MapTo m_mapTo;
    Validator m_validator;
    Logger m_log;
    // Off until setSecret is called, so a secret preference must be marked before its first write.
    bool m_secret = false;
};
