// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The survey list shown over the console. The console stays the room hub's delegate for the whole live and hands
// each survey change it receives to the list it shows.

#include <QJsonArray>

class VLMSurveyChangeReceiver {
public:
    virtual ~VLMSurveyChangeReceiver();
    virtual void socketSurveyChangeWith(const QJsonArray &items) = 0;
};
