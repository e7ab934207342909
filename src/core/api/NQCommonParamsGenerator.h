// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The parameters every API call carries: "appversion", "platform" ("osx"), "language" and, while one is held,
// "accesstoken".

#include <QVariantMap>

class NQCommonParamsGenerator {
public:
    NQCommonParamsGenerator() = delete;

    [[nodiscard]] static QVariantMap commonParamsDictionary();
};
