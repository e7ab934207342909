// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/ConsoleSlideShow.h"

namespace {

ConsoleSlideShow::Maker &storedMaker()
{
    static ConsoleSlideShow::Maker maker;
    return maker;
}

} // namespace

ConsoleSlideShow::~ConsoleSlideShow() = default;

void ConsoleSlideShow::setMaker(Maker maker)
{
    storedMaker() = std::move(maker);
}

const ConsoleSlideShow::Maker &ConsoleSlideShow::maker()
{
    return storedMaker();
}
