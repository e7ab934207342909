// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Loads, on threads of their own while the application object is being made, what the start would otherwise wait for
// later: the system's font configuration (its configuration files and the caches of every font folder), which the
// first window needs when it measures its first text, and the credential store's client library, which the read of
// the stored sign-in needs. Made at the very start of main(); waitForFonts() before the first widget.

#include <thread>

class StartWarmUp {
public:
    StartWarmUp();
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp &) = delete;
    StartWarmUp &operator=(const StartWarmUp &) = delete;

    // Returns once the font configuration is loaded (at once when it already is).
    void waitForFonts();

private:
    std::thread m_fonts;
    std::thread m_credentials;
};
