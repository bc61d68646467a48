#pragma once

#include "panel/account/account_repository.h"
#include "panel/user/user_repository.h"
#include "panel_fixture.h"
#include "support/dev_panel.h"

#include <gtest/gtest.h>

// The panel fixture against the local panel: its demo account, its recorded requests.
struct SessionFixture : PanelFixture {
    explicit SessionFixture(std::unique_ptr<SecureStore> secrets = std::make_unique<InMemorySecureStore>())
        : PanelFixture(std::move(secrets)) {
        cache().setBaseUrl(panel.url().toString());
    }

    UserRepository &users() { return container.get<UserRepository>(); }
    AccountRepository &accounts() { return container.get<AccountRepository>(); }

    // Signs the demo account in: the token is stored and in use. Answers it.
    QString signIn() {
        const auto token = runTask(users().login(QString::fromLatin1(DevPanel::kDemoEmail),
                                                 QString::fromLatin1(DevPanel::kDemoPassword)));
        EXPECT_TRUE(token);
        if (!token)
            return {};
        auth().login(token->authData);
        return token->authData;
    }
    // The local panel's requests to one path.
    std::vector<LocalHttpServer::Hit> hits(const char *path) const {
        std::vector<LocalHttpServer::Hit> found;
        for (const auto &hit : panel.requests())
            if (hit.path == path)
                found.push_back(hit);
        return found;
    }

    DevPanel panel;
};

inline const QString kDemoEmail = QString::fromLatin1(DevPanel::kDemoEmail);
inline const QString kDemoPassword = QString::fromLatin1(DevPanel::kDemoPassword);
