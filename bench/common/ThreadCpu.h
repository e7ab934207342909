// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The CPU time the calling thread has used, in milliseconds: what a benchmark counts for the main thread, so that
// other load on the machine counts little.

#include <ctime>

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
