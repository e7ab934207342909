// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one way the lists open a live: the launch operation of the session (by list entry or by typed live id),
// installed at start-up. Until one is installed a request is only logged.

#include "models/VLMLiveListCellModel.h"

#include <QString>

#include <functional>

class QWidget;

namespace LiveLaunch {

using WithLive = std::function<void(const VLMLiveListCellModel &entry, QWidget *controller)>;
using WithID = std::function<void(const QString &liveId, const QString &title, QWidget *controller)>;

void install(WithLive withLive, WithID withId);

void launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller);
void launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller);

} // namespace LiveLaunch
