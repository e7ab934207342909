// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The slide show: the pane over the video wall while the room layout is 1 (slides). The console makes it when the
// layout becomes 1, places it (left 315, top 0, bottom -40, right -154) and drops it when the layout leaves 1. The
// room hub hands it the page state of "push_media_sync" / "pull_media_sync" messages. The pages, slide videos and
// drawing come with the slide show's own work; for now it keeps what it is given.

#include "core/models/ReplyModels.h"

#include <QJsonObject>
#include <QWidget>

class VLMSlideShowViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMSlideShowViewController(QWidget *parent = nullptr);

    // Set once after creation.
    void setLiveInfo(const LiveDetailModel &detail) { m_liveInfo = detail; }
    void setSelfUserModel(const UserModel &user) { m_selfUser = user; }
    void setLiveID(const QString &liveID) { m_liveID = liveID; }

    // The presenter's user id, after every layout change to 1.
    void setCurrentSpeakID(const QString &speakID) { m_currentSpeakID = speakID; }
    [[nodiscard]] QString currentSpeakID() const { return m_currentSpeakID; }

    // Closes a playing slide video, empties the pages and the page image and stops the deck refresh.
    void stop();

    // A received page state (`media_sync_data`).
    void updataViewWithCurrentSocketData(const QJsonObject &pageState);
    // The presenter's own last page state, restored.
    void updataViewWithLastSockerData(const QJsonObject &pageState);

    [[nodiscard]] QJsonObject pageState() const { return m_pageState; }

private:
    LiveDetailModel m_liveInfo;
    UserModel m_selfUser;
    QString m_liveID;
    QString m_currentSpeakID;
    QJsonObject m_pageState;
};
