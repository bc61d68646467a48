/*
 * Builds the log text of an AsyncState. Only the error case carries details, and a missing message
 * is written as the word null, which tells it from an empty one.
 */
#include "core/async/async_state.h"

#include "core/utils/value_text.h"

QString AsyncState::toString() const {
    switch (m_status) {
    case Status::Loading: return QStringLiteral("AsyncState.loading()");
    case Status::Data: return QStringLiteral("AsyncState.data()");
    case Status::Error:
        return FieldsText(QStringLiteral("AsyncState.error"))
            .add("type", m_presented.type)
            .add("message", m_presented.message.value_or(QStringLiteral("null")))
            .add("error", m_errorText)
            .text();
    }
    return {};
}

#include "moc_async_state.cpp"
