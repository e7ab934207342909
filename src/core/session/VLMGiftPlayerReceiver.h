// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gift animations over the console. The console hands every gift it gets from the room (and the local user's own
// gift once its broadcast went out) to the player, and stops the player first when the live closes.

#include <QJsonObject>

class VLMGiftPlayerReceiver {
public:
    virtual ~VLMGiftPlayerReceiver();
    // Queues one received gift record for playing.
    virtual void showGift(const QJsonObject &gift) = 0;
    // Stops the gift playing, stops watching the queue and empties it; nothing plays afterwards.
    virtual void stopGiftAnimations() = 0;
};
