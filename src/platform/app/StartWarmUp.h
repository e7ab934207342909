// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Loads, on threads of their own while the application object is being made, what the start would otherwise wait for
// later: the system's font configuration (its configuration files and the caches of every font folder), which the
// first window needs when it measures its first text, and the credential store's client library, which the read of
// the stored sign-in needs. Made at the very start of main(); waitForFonts() before the first widget.
//
// Before those threads start it also sets what the web engine writes into the process environment when it starts
// (see kWebEngineEnvironment), so that the engine's later write replaces a value in place instead of growing the
// environment while a thread of the process (the credential store's library) is reading it.

#include <thread>

class StartWarmUp {
public:
    // The variables the web engine sets at its start, with the values it sets.
    static constexpr const char *kWebEngineEnvironment[][2] = {{"force_s3tc_enable", "true"}};

    StartWarmUp();
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp &) = delete;
    StartWarmUp &operator=(const StartWarmUp &) = delete;

    // Returns once the font configuration is loaded (at once when it already is).
    void waitForFonts();

private:
    static bool settleEnvironment();

    bool m_environmentSettled = settleEnvironment(); // before the threads below start
    std::thread m_fonts;
    std::thread m_credentials;
};
