// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live-quiz window. The launch operation makes it, stores it as the session's liveAnswerWindowVC, titles it
// "(直播ID:<id>)<title>" and shows it. Its content, the quiz controller, lists the live's quiz sets and loads the
// live's detail; for the host or a compere it becomes the room hub's delegate and joins the live's room (anyone else
// is told to use the mobile entry and the window closes). It shows how many members are online, closes or reopens
// answering for the whole room, and opens the question screen on a chosen set or when another host or compere pushes
// a question. Closing asks first; it ends the room session, the question screen and the live's fields. The window
// is handed the signed-in session and the context it keeps the live in (the standing one between lives, which the
// opener hands and which outlives every window).

#include "interaction/surveys/VLMSurveyModels.h"
#include "signalling/hub/VLMSocketManageDelegate.h"

#include <memory>

#include <QPointer>
#include <QWidget>

class LiveContext;
class QLabel;
class QListWidget;
class QPushButton;
class UserSession;
class WindowRoom;
class VLMSocketManage;
#include "interaction/quiz/VLMAnswerDetailViewController.h"

class VLMLiveAnswerViewController : public QWidget, public VLMSocketManageDelegate {
    Q_OBJECT
public:
    static inline const QString kAnsweringOpen = QStringLiteral("关闭所有答题");
    static inline const QString kAnsweringClosed = QStringLiteral("重新开启答题");

    VLMLiveAnswerViewController(UserSession &session, LiveContext &live, QWidget *parent = nullptr);
    ~VLMLiveAnswerViewController() override;

    // Asks the quiz sets and the live's detail together.
    void viewDidLoad();
    void loadDataSurveyList();
    // Loads the live's detail (the context's current live) and starts the room session when the user may.
    void getVideoInfo();
    void closeLive();
    void openOrCloseBtnClick();
    // Opens the question screen on the set at the row.
    void selectSurveyAt(qsizetype row);
    void updataLayoutWith(const QJsonObject &data);

    [[nodiscard]] qsizetype onlineCount() const { return m_online; }
    [[nodiscard]] QLabel *onlineLabel() const { return m_onlineLabel; }
    [[nodiscard]] const QList<VLMSurveyModel> &surveyArr() const { return m_surveyArr; }
    [[nodiscard]] QString layout() const { return m_layout; }
    [[nodiscard]] QPushButton *openOrCloseBtn() const { return m_openOrCloseBtn; }
    [[nodiscard]] QListWidget *tableView() const { return m_table; }
    [[nodiscard]] VLMAnswerDetailViewController *answerDetail() const { return m_detail; }
    [[nodiscard]] bool closed() const { return m_closed; }
    // The room hub of the window's live.
    [[nodiscard]] VLMSocketManage &hub() const;

    // ---- VLMSocketManageDelegate ----
    void socketConnectSuccess() override;
    void socketJoinRoomSuccessWithData(const QJsonObject &message) override;
    void userJoinRoomWithData(const QJsonObject &member) override;
    void userOffLineWithData(const QJsonObject &member) override;
    void liveAnswerLayoutDidChangeWith(const QJsonObject &data) override;
    void pullLiveSurveyStatisSuccess(const QJsonObject &message) override;

private:
    void setOnline(qsizetype count);
    void setLayoutTitle(const QString &title);
    void openDetail(const VLMSurveyModel &survey, const std::optional<QJsonObject> &socketData);

    UserSession &m_session;
    LiveContext &m_live;
    QLabel *m_onlineLabel = nullptr;
    QListWidget *m_table = nullptr;
    QPushButton *m_openOrCloseBtn = nullptr;
    QList<VLMSurveyModel> m_surveyArr;
    // The button's state as its title, which names what the next press does. Until the room says otherwise
    // answering counts as open, so the first press closes it.
    QString m_layout = kAnsweringOpen;
    QPointer<VLMAnswerDetailViewController> m_detail;
    qsizetype m_online = 0;
    // The room session of the window's live (its hub made and destroyed with the controller).
    std::unique_ptr<WindowRoom> m_room;
    bool m_closed = false;
};

class VLMLiveAnswerWindowController : public QWidget {
    Q_OBJECT
public:
    VLMLiveAnswerWindowController(UserSession &session, LiveContext &live, QWidget *parent = nullptr);

    // "(直播ID:<id>)<title>"
    [[nodiscard]] static QString titleFor(const QString &liveId, const QString &title);
    [[nodiscard]] VLMLiveAnswerViewController *contentViewController() const { return m_quiz; }

protected:
    // Closing asks "您确定要退出直播答题?" first; "确定" ends the quiz.
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLiveAnswerViewController *m_quiz = nullptr;
};
