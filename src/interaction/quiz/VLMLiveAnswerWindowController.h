// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live-quiz window. The launch operation makes it, stores it as the session's liveAnswerWindowVC, titles it
// "(直播ID:<id>)<title>" and shows it. Its content loads the live's detail into the session and runs its own room
// session for a host or compere (anyone else is told to use the mobile entry and the window closes); closing it
// ends the room session, clears the session's live fields and frees the one-window rule. The quiz sets, the
// layouts and the statistics come with the quiz window's own work.

#include "signalling/hub/VLMSocketManageDelegate.h"

#include <QWidget>

class QLabel;

class VLMLiveAnswerViewController : public QWidget, public VLMSocketManageDelegate {
    Q_OBJECT
public:
    explicit VLMLiveAnswerViewController(QWidget *parent = nullptr);

    // Loads the live's detail (the session's current live) and starts the room session when the user may.
    void getVideoInfo();
    void closeLive();

    [[nodiscard]] qsizetype onlineCount() const { return m_online; }
    [[nodiscard]] QLabel *onlineLabel() const { return m_onlineLabel; }

    // ---- VLMSocketManageDelegate ----
    void socketConnectSuccess() override;
    void socketJoinRoomSuccessWithData(const QJsonObject &message) override;
    void userJoinRoomWithData(const QJsonObject &member) override;
    void userOffLineWithData(const QJsonObject &member) override;
    void liveAnswerLayoutDidChangeWith(const QJsonObject &data) override;
    void pullLiveSurveyStatisSuccess(const QJsonObject &message) override;

private:
    void setOnline(qsizetype count);

    QLabel *m_onlineLabel = nullptr;
    qsizetype m_online = 0;
    bool m_roomOpened = false;
    bool m_closed = false;
};

class VLMLiveAnswerWindowController : public QWidget {
    Q_OBJECT
public:
    explicit VLMLiveAnswerWindowController(QWidget *parent = nullptr);

    // "(直播ID:<id>)<title>"
    [[nodiscard]] static QString titleFor(const QString &liveId, const QString &title);
    [[nodiscard]] VLMLiveAnswerViewController *contentViewController() const { return m_quiz; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLiveAnswerViewController *m_quiz = nullptr;
};
