// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

// The configuration is loaded once per process and kept by the library for everyone (Qt's font database reads it
// the same way later); loading it from another thread is safe.
FontWarmUp::FontWarmUp() : m_thread([] { FcInit(); })
{ }

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
