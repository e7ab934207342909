// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The question screen: a sheet over the quiz window in which a host or compere runs one quiz set. It steps through
// the set's questions, sets the answering time, pushes the shown question to the room with a countdown banner, asks
// the answer statistics at once and every 4 s, sends the result with each option's share and closes the question.
// It follows the quiz records of the room's other hosts and comperes, so that they all see the same question,
// countdown and state. States: 0 no question yet, 1 shown (also while its countdown runs), 2 answering time over,
// 3 result shown. A control whose record could not be sent keeps its state and says so. The sender and the server
// clock are the session's; who may send records is the quiz window's live (`live`), which outlives the screen.

#include "interaction/surveys/VLMSurveyModels.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <optional>

class LiveContext;
class QLabel;
class QPushButton;
class QVBoxLayout;
#include "interaction/quiz/VLMQuizViews.h"
class UserSession;
class VLMAnswerTableCell;

class VLMAnswerDetailViewController : public QDialog {
    Q_OBJECT
public:
    // The statistics are asked every this many milliseconds while a question is out.
    static constexpr int kStatisticsInterval = 4000;

    VLMAnswerDetailViewController(UserSession &session, const LiveContext &live, const VLMSurveyModel &survey,
                                  qsizetype onlineNumber, QWidget *parent = nullptr);
    ~VLMAnswerDetailViewController() override;

    // A received layout data object to apply once the questions have loaded (the quiz controller's opening).
    void setSocketData(const QJsonObject &data) { m_socketData = data; }
    // Loads the set's questions; the screen shows the first one, or the one named by the socket data.
    void loadData();

    // The room hub of the quiz window, which the screen's pushes and statistics requests go through.
    void setHub(VLMSocketManage *hub) { m_hub = hub; }

    void setOnlineNumber(qsizetype count);
    void liveAnswerLayoutDidChangeWith(const QJsonObject &data);
    void pullLiveSurveyStatisSuccess(const QJsonObject &message);

    // Button actions.
    void pushQuestionBtnClick();
    void pushAnswerBtnClick();
    void lastBtnClick();
    void nextBtnClick();
    void backBtnClick();
    void reductionBtnClick();
    void addBtnClick();

    // Leaves the screen at once: both timers stop and the session forgets it (the quiz window closing).
    void closeScreen();

    [[nodiscard]] const VLMSurveyModel &survey() const { return m_survey; }
    [[nodiscard]] const QList<VLMQuestionModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] qsizetype index() const { return m_index; }
    [[nodiscard]] int questionStatus() const { return m_questionStatus; }
    [[nodiscard]] int time() const { return m_time; }
    [[nodiscard]] VLMPushView *pushView() const { return m_pushView; }
    [[nodiscard]] bool statisticsRunning() const { return m_statisTimer.isActive(); }
    [[nodiscard]] QPushButton *pushQuestionBtn() const { return m_pushQuestionBtn; }
    [[nodiscard]] QPushButton *pushAnswerBtn() const { return m_pushAnswerBtn; }
    [[nodiscard]] QPushButton *lastBtn() const { return m_lastBtn; }
    [[nodiscard]] QPushButton *nextBtn() const { return m_nextBtn; }
    [[nodiscard]] QPushButton *reductionBtn() const { return m_reductionBtn; }
    [[nodiscard]] QLabel *onlineLabel() const { return m_onlineLabel; }
    [[nodiscard]] QLabel *progressLabel() const { return m_progressLabel; }
    [[nodiscard]] QList<VLMAnswerTableCell *> rows() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    QPointer<VLMSocketManage> m_hub;
    void setUI();
    void switchQuestion();
    void setQuestionStatus(int status);
    void questionStatusChange();
    void reloadRows();
    void showTime();
    void sendLiveQuestion();
    void statisTimerHandler();
    void startStatisTimer();
    void stopStatisTimer();
    void applySocketData(const QJsonObject &data);
    // Sends the record; remembers it so that its echo from the room is not applied again. False when not sent.
    bool sendRecord(const QJsonObject &record);
    bool sendStep(const char *step);
    [[nodiscard]] bool isOwnEcho(const QJsonObject &record);
    void reportNotSent();
    void leaveOrMove(int step);
    [[nodiscard]] VLMQuestionModel *currentQuestion();
    // The session's windows no longer count the screen as the open question screen.
    void forgetScreen();

    UserSession &m_session;
    const LiveContext &m_live;
    VLMSurveyModel m_survey;
    std::optional<QJsonObject> m_socketData;
    QList<VLMQuestionModel> m_dataSource;
    qsizetype m_index = 0;
    int m_time = 10;
    int m_questionStatus = 0;
    qsizetype m_onlineNumber = 0;
    bool m_loading = false;
    bool m_closed = false;
    QPointer<VLMPushView> m_pushView;
    QTimer m_statisTimer;
    QStringList m_sentRecords; // identities of the records sent last, oldest first

    QLabel *m_onlineLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_questionTitle = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_lastBtn = nullptr;
    QPushButton *m_nextBtn = nullptr;
    QPushButton *m_pushQuestionBtn = nullptr;
    QPushButton *m_pushAnswerBtn = nullptr;
    QPushButton *m_reductionBtn = nullptr;
    QPushButton *m_addBtn = nullptr;
    QPushButton *m_backBtn = nullptr;
};
