// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The materials panel: the console's list column when the menu item "ppt" is chosen (left 65, top 0, width 250,
// bottom 250 above the console's bottom). Made the first time the item is chosen and kept for the console's life.
// Its decks and their "开始演讲" buttons come with the panel's own work; for now it keeps what it is given.

#include "core/models/ReplyModels.h"

#include <QWidget>

class VLMSlideListViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMSlideListViewController(QWidget *parent = nullptr);

    // Set once after creation.
    void setSelfUserModel(const UserModel &user) { m_selfUser = user; }
    void setLiveInfo(const LiveDetailModel &detail) { m_liveInfo = detail; }
    void setLiveID(const QString &liveID) { m_liveID = liveID; }

    // The room layout (0 video wall, 1 slides), at creation and at every layout change.
    void setLayout(int layout);
    [[nodiscard]] int layout() const { return m_layout; }

    // Shows or hides the decks' "开始演讲" buttons for whether the user may present now.
    void updataActionBtnStatus();

private:
    UserModel m_selfUser;
    LiveDetailModel m_liveInfo;
    QString m_liveID;
    int m_layout = 0;
};
