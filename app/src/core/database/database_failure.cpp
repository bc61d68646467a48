/*
 * Words a failure as one line according to its case, and pairs that line with a translated title.
 */
#include "core/database/database_failure.h"

QString DatabaseFailure::detail() const {
    if (auto *open = as<DatabaseOpenFailure>())
        return QStringLiteral("cannot open database file %1: %2").arg(open->file, open->message);
    if (auto *invalid = as<DatabaseInvalidValueFailure>())
        return invalid->column + QStringLiteral(": ") + invalid->message;
    // The family's one remaining case; a new case needs its own branch above.
    return as<DatabaseQueryFailure>()->message;
}

PresentationPair DatabaseFailure::present(const Translations &t) const {
    return {t.text(QT_TRID_NOOP("failure.unexpected")), detail()};
}
