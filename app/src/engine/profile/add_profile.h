#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "engine/profile/profile_download.h"
#include "engine/profile/profile_importer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The profile importer as the add screen and deep links see it: its state and its failures
// (`failed`: a text alone is shown as an error toast, a title and a text as an error dialog).
// An add it started loses its download when the holder goes.
class AddProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"addProfile\"")
    VARCEL_PRES_LOGGER(AddProfile)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    static constexpr const char *kHolder = "addProfile";

    explicit AddProfile(ProfileImporter &importer, QObject *parent = nullptr);
    ~AddProfile() override;

    AsyncState state() const;
    // An add runs.
    bool loading() const;
    // The failure of the last add, when it failed.
    const std::optional<ErrorObject> &error() const;

    // Ignored while an add runs.
    QCoro::Task<void> run(QString rawInput, bool markActive = false, bool forceUpdate = false);
    Q_INVOKABLE void add(const QString &rawInput, bool markActive = false, bool forceUpdate = false);
    // The same, but an add that comes while another runs waits for it instead of being ignored.
    Q_INVOKABLE void addWhenIdle(const QString &rawInput);
    // The panel's subscription link (see ProfileImporter::addLink).
    QCoro::Task<bool> addLink(QString url, bool markActive, bool forceUpdate,
                              std::optional<DownloadedSubscription> downloaded = std::nullopt);

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    ProfileImporter &m_importer;
    // A holder may be disposed after the container's services.
    QPointer<ProfileImporter> m_importerAlive;
};
