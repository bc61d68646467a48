/*
 * Defines the two ways a geo asset operation fails, an unexpected error or no active asset found,
 * and gives each a translated title.
 */
#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"

VARCEL_UNEXPECTED_CASE(GeoAssetUnexpectedFailure);
struct GeoAssetActiveAssetNotFound : ExpectedMeasuredFailure {
    static constexpr const char *caseName = "activeAssetNotFound";
    QList<QPair<QString, QString>> fields() const { return {}; }
    bool operator==(const GeoAssetActiveAssetNotFound &) const = default;
};

// Failures of the geo databases.
class GeoAssetFailure : public FailureFamily<GeoAssetFailure, GeoAssetUnexpectedFailure, GeoAssetActiveAssetNotFound> {
public:
    static constexpr const char *name = "GeoAssetFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        // Whatever is not the missing active asset gets the unexpected title. Both pairs leave the
        // message empty, so present() does not pass on the details of an unexpected error.
        if (as<GeoAssetActiveAssetNotFound>())
            return {t.text(QT_TRID_NOOP("failure.geoAssets.activeNotFound")), std::nullopt};
        return {t.text(QT_TRID_NOOP("failure.geoAssets.unexpected")), std::nullopt};
    }
};
