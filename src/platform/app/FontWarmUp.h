// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Loads the system's font configuration (its configuration files and the caches of every font folder) on a thread of
// its own while the application object is being made, so that the first window does not wait for it when it measures
// its first text. Made at the very start of main(); wait() before the first widget.

#include <thread>

class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Returns once the configuration is loaded (at once when it already is).
    void wait();

private:
    std::thread m_thread;
};
