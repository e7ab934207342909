// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The parameters every API call carries: "appversion", "platform" ("osx"), "language" and, while one is held,
// "accesstoken" (the session's).

#include <QVariantMap>

class UserSession;

class NQCommonParamsGenerator {
public:
    NQCommonParamsGenerator() = delete;

    [[nodiscard]] static QVariantMap commonParamsDictionary(const UserSession &session);
};
