// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The open live console as the layers around it see it. The console (a higher layer) implements it. The session
// points at the running console as this interface (PZSingleton::mainVideoViewVC); the panels over the console (gift
// player, survey list, gift panel) cast the console they are placed on.

#include "core/models/ReplyModels.h"

#include <QList>

#include <optional>

class QObject;
class QWidget;
class VLMGiftPlayerReceiver;
class VLMSurveyChangeReceiver;

class LiveConsole {
public:
    virtual ~LiveConsole();

    // The members of the console's online list; none while the console has no online list yet.
    [[nodiscard]] virtual std::optional<QList<VLMOnlineUserModel>> onlineMembers() const = 0;

    // The console's view, which the slide show and the video wall fill when they go full screen.
    [[nodiscard]] virtual QWidget *consoleView() = 0;

    // Whether the console has left the live (its window may still be open).
    [[nodiscard]] virtual bool hasLeft() const = 0;

    // The survey list shown over the console (none: `list` null); it gets the room's survey changes.
    virtual void setSurveyList(QWidget *list, VLMSurveyChangeReceiver *receiver) = 0;

    // The gift player over the console (an object living no longer than the console); gifts are dropped without one.
    virtual void setGiftPlayer(QObject *player, VLMGiftPlayerReceiver *receiver) = 0;
};
