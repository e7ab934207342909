// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording viewer's side panel: three tabs over a content view. The topic tab (tag 101) shows the recording's
// comment thread and hides the panel's web view; the other two hide the thread. A hidden thread keeps polling.

#include <QWidget>

class QAbstractButton;

// The recording's comment thread. Its polling and its messages come with the thread's own work.
class VLMVideoChatViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMVideoChatViewController(QWidget *parent = nullptr);
    // Stops the thread's polling.
    void removeTimer();
    [[nodiscard]] bool isPolling() const { return m_polling; }

private:
    bool m_polling = true;
};

class VLMVideoRightViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopicTab = 101;

    explicit VLMVideoRightViewController(QWidget *parent = nullptr);

    [[nodiscard]] VLMVideoChatViewController *chatVC() const { return m_chatVC; }
    [[nodiscard]] QWidget *webView() const { return m_webView; }
    // A tab was pressed (tags 101, 102, 103).
    void tabClicked(int tag);

private:
    VLMVideoChatViewController *m_chatVC = nullptr;
    QWidget *m_webView = nullptr;
};
