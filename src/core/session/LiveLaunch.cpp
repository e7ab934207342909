// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "session/LiveLaunch.h"

#include <QDebug>

namespace LiveLaunch {
namespace {

// Passes launch requests on to two installed callbacks. They live in function-local statics, built
// on first use, so install() does not depend on the order in which static objects are initialised.
WithLive &withLiveHook()
{
    static WithLive hook;
    return hook;
}

WithID &withIdHook()
{
    static WithID hook;
    return hook;
}

} // namespace

void install(WithLive withLive, WithID withId)
{
    // A second install replaces both callbacks; an empty one makes its kind of request log again.
    withLiveHook() = std::move(withLive);
    withIdHook() = std::move(withId);
}

void launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller)
{
    if (withLiveHook())
        withLiveHook()(entry, controller);
    else
        qInfo() << "launch: no launch operation installed for live" << entry.effectiveId();
}

void launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller)
{
    if (withIdHook())
        withIdHook()(liveId, title, controller);
    else
        qInfo() << "launch: no launch operation installed for live" << liveId;
}

} // namespace LiveLaunch
