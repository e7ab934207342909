// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/StartWarmUp.h"

#include "platform/CredentialStore.h"

#include <QtGlobal>

#include <fontconfig/fontconfig.h>

bool StartWarmUp::settleEnvironment()
{
    for (const auto &[name, value] : kWebEngineEnvironment)
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    return true;
}

// The font configuration is loaded once per process and kept by the library for everyone (Qt's font database reads it
// the same way later); loading it from another thread is safe.
StartWarmUp::StartWarmUp() : m_fonts([] { FcInit(); }), m_credentials([] { CredentialStore::preloadBackend(); })
{ }

StartWarmUp::~StartWarmUp()
{
    waitForFonts();
    if (m_credentials.joinable())
        m_credentials.join();
}

void StartWarmUp::waitForFonts()
{
    if (m_fonts.joinable())
        m_fonts.join();
}
