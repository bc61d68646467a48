/*
 * Gives the state a text form; an error carries its failure's text, or "null" when it holds none.
 */
#include "panel/recommend/invite_state.h"

QString InviteState::toString() const {
    switch (m_kind) {
    case Kind::loading: return QStringLiteral("InviteState.loading()");
    case Kind::success: return QStringLiteral("InviteState.success()");
    case Kind::error:
        return QStringLiteral("InviteState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    }
    return {};
}
