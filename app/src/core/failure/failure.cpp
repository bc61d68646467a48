/*
 * Turns a caught exception into an ErrorObject, and compares and prints such objects. A Failure is
 * held as a shared clone, so it keeps its family and case; an HttpError stays typed, and other
 * errors are reduced to text.
 */
#include "core/failure/failure.h"

#include "core/utils/value_text.h"

#include <exception>

ErrorObject::ErrorObject(const Failure &failure) : m_value(failure.clone()) {}

ErrorObject ErrorObject::fromCurrentException() {
    try {
        // Rethrows the current exception so the handlers can sort it by type; with no exception in
        // flight this would terminate the program.
        throw;
    } catch (const ErrorObject &e) {
        return e;
    } catch (const HttpError &e) {
        return ErrorObject(e);
    } catch (const Failure &e) {
        return ErrorObject(e);
    } catch (const std::exception &e) {
        return ErrorObject(QString::fromUtf8(e.what()));
    } catch (const QString &e) {
        return ErrorObject(e);
    } catch (...) {
        return ErrorObject(QStringLiteral("unknown exception"));
    }
}

const Failure *ErrorObject::failure() const {
    auto *held = std::get_if<std::shared_ptr<const Failure>>(&m_value);
    return held ? held->get() : nullptr;
}

QString ErrorObject::toString() const {
    if (auto *text = std::get_if<QString>(&m_value))
        return *text;
    if (auto *http = httpError())
        return http->toString();
    // The text and HTTP alternatives are ruled out above, so a failure is held here.
    return failure()->toString();
}

bool ErrorObject::operator==(const ErrorObject &other) const {
    if (m_value.index() != other.m_value.index())
        return false;
    // Failures compare by content; comparing the variants would compare pointers, and two clones
    // of one failure would differ.
    if (auto *f = failure())
        return f->equals(*other.failure());
    return m_value == other.m_value;
}

QList<QPair<QString, QString>> UnexpectedFailure::fields() const {
    return {{QStringLiteral("error"), error ? error->toString() : QStringLiteral("null")},
            {QStringLiteral("stackTrace"), stackTrace ? *stackTrace : QStringLiteral("null")}};
}

QString failure_detail::textForm(const char *family, const char *caseName, const QList<QPair<QString, QString>> &fields) {
    FieldsText text(QStringLiteral("%1.%2").arg(QLatin1String(family), QLatin1String(caseName)));
    for (const auto &[name, value] : fields)
        text.add(name, value);
    return text.text();
}
