#pragma once

#include "core/model/environment.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A version the update feed offers.
struct RemoteVersionEntity {
    QString version;      // the feed's text
    QString buildNumber;  // the installed version
    QString releaseTag;
    bool preRelease = false;
    QString url;  // where the release is downloaded
    QDateTime publishedAt;
    Environment flavor = Environment::prod;
    QString releaseNotes;  // shown by the update alert only; not part of the text form

    // "RemoteVersionEntity(version: 1.2.0, buildNumber: ..., ...)"
    QString toString() const;
    bool operator==(const RemoteVersionEntity &other) const {
        return version == other.version && buildNumber == other.buildNumber && releaseTag == other.releaseTag &&
               preRelease == other.preRelease && url == other.url && publishedAt == other.publishedAt &&
               flavor == other.flavor;
    }
};

// Where an update check stands. `failed` is a check whose feed could not be fetched or read.
class AppUpdateState {
public:
    enum class Kind { initial, disabled, checking, available, notAvailable, failed };

    static AppUpdateState initial() { return AppUpdateState(Kind::initial); }
    static AppUpdateState disabled() { return AppUpdateState(Kind::disabled); }
    static AppUpdateState checking() { return AppUpdateState(Kind::checking); }
    static AppUpdateState notAvailable() { return AppUpdateState(Kind::notAvailable); }
    static AppUpdateState failed() { return AppUpdateState(Kind::failed); }
    static AppUpdateState available(RemoteVersionEntity info) {
        AppUpdateState state(Kind::available);
        state.m_versionInfo = std::move(info);
        return state;
    }

    Kind kind() const { return m_kind; }
    const std::optional<RemoteVersionEntity> &versionInfo() const { return m_versionInfo; }
    // "AppUpdateState.notAvailable()", "AppUpdateState.available(versionInfo: ...)"
    QString toString() const;
    bool operator==(const AppUpdateState &) const = default;

private:
    explicit AppUpdateState(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    std::optional<RemoteVersionEntity> m_versionInfo;
};
