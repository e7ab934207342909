// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's chat pane, below the online list or slide list. It keeps the live's chat topic; the messages, the
// input and the room traffic come with the chat pane's own work.

#include <QWidget>

class VLMChatViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMChatViewController(QWidget *parent = nullptr);

    void setTopicID(const QString &topicID) { m_topicID = topicID; }
    [[nodiscard]] QString topicID() const { return m_topicID; }

private:
    QString m_topicID;
};
