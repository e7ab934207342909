// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A server description: which base URL a service's calls go to in each API environment. The concrete description
// (VLMMainServer for the main API) gives the per-environment base URLs; this base picks one by the environment and
// keeps it until the environment changes.

#include <QString>

// The per-environment base URLs a concrete description gives ("https://host", no path, no trailing slash).
class NQBaseServiceProtocol {
public:
    virtual ~NQBaseServiceProtocol() = default;
    [[nodiscard]] virtual QString developApiBaseUrl() = 0;
    [[nodiscard]] virtual QString testApiBaseUrl() = 0;
    [[nodiscard]] virtual QString prereleaseApiBaseUrl() = 0;
    [[nodiscard]] virtual QString hotfixApiBaseUrl() = 0;
    [[nodiscard]] virtual QString releaseApiBaseUrl() = 0;
};

class NQBaseServers : public NQBaseServiceProtocol {
public:
    enum EnvironmentType : unsigned { Develop = 0, Test = 1, Prerelease = 2, Hotfix = 3, Release = 4, Custom = 5 };

    ~NQBaseServers() override = default;

    [[nodiscard]] unsigned environmentType() const { return m_environmentType; }
    // Custom: starts from the base URL in use unless a custom one is stored. Any other: forgets a stored custom
    // base URL. Either way the base URL is worked out again on next use.
    void setEnvironmentType(unsigned environment);

    // The base URL of the current environment. Empty when the environment is unknown or the URL is not one the
    // client may send to (https, or plain http to a loopback host only).
    [[nodiscard]] QString apiBaseUrl();
    [[nodiscard]] QString customApiBaseUrl() const { return m_customApiBaseUrl; }

    // The user-defaults key of the custom base URL: the concrete description's class name.
    [[nodiscard]] virtual QString className() const = 0;

    // Environment number of a name ("develop", "test", "prerelease", "hotfix", "release", "custom"), or -1.
    [[nodiscard]] static int environmentFromName(const QString &name);

private:
    unsigned m_environmentType = Release;
    QString m_apiBaseUrl;
    bool m_apiBaseUrlKnown = false;
    QString m_customApiBaseUrl;
};
