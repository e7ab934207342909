// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/app/VersionCompare.h"

namespace VersionCompare {

int compare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            // Compare the digit runs by value: skip leading zeros, then the longer run is bigger, then digit by digit.
            while (i < a.size() && a.at(i) == QLatin1Char('0') && i + 1 < a.size() && a.at(i + 1).isDigit())
                ++i;
            while (j < b.size() && b.at(j) == QLatin1Char('0') && j + 1 < b.size() && b.at(j + 1).isDigit())
                ++j;
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            if (ei - i != ej - j)
                return (ei - i) < (ej - j) ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (a.at(i) != b.at(j))
                    return a.at(i) < b.at(j) ? -1 : 1;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace VersionCompare
