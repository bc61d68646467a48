/*
 * Sets the flag before the single signal, so handlers already see it.
 */
#include "core/http_client/http_cancel_token.h"

void HttpCancelToken::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

#include "moc_http_cancel_token.cpp"
