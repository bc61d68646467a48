/*
 * Renders an answer as one line of text for either outcome, the success value going through
 * jsonValueText and the error text unquoted.
 */
#include "panel/http/api_response.h"

#include "core/utils/value_text.h"

QString APIResponse::toString() const {
    if (const auto *ok = success())
        return QStringLiteral("APIResponse<dynamic>.success(value: %1)").arg(jsonValueText(ok->value));
    return QStringLiteral("APIResponse<dynamic>.error(errorMessage: %1)").arg(error()->errorMessage);
}
