/*
 * Hashes a row's compact JSON bytes, mixed with the seed.
 */
#include "core/database/row_forms.h"

#include <QHash>
#include <QJsonDocument>

size_t rowHash(const QJsonObject &json, size_t seed) {
    return qHash(QJsonDocument(json).toJson(QJsonDocument::Compact), seed);
}
