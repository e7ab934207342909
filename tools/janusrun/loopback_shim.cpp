// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Preloaded into the test and demo room media server only: the server skips loopback interfaces when it lists the
// machine's addresses, so on its own it would gather no candidate on 127.0.0.1 and fall back to the other interfaces.
// Clearing the loopback flag in getifaddrs() results lets it gather on 127.0.0.1 and keeps every packet on it.
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>

extern "C" int getifaddrs(struct ifaddrs **list)
{
    using Real = int (*)(struct ifaddrs **);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getifaddrs"));
    if (!real)
        return -1;
    const int result = real(list);
    if (result == 0)
        for (struct ifaddrs *entry = *list; entry; entry = entry->ifa_next)
            entry->ifa_flags &= ~static_cast<unsigned>(IFF_LOOPBACK);
    return result;
}
