// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's chat pane, below the online list or slide list: the room's chat messages, the newest at the bottom,
// older history loaded a page at a time when the list is scrolled to its top, and an input with a send button.
// Messages travel only over the room socket: sending is a room action and every row is a message the room sent.
//
// A text whose frame could not be written stays in the input with an error; so does a text the room never echoed
// back before the connection was lost. A history request that gets no page within the history time-out, or that was
// outstanding when the connection was reopened, no longer holds back the next one. Main thread only.

#include "console/rows/VLMRowPoolView.h"

#include "core/models/TopicMessageModel.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/hub/VLMRoomRequests.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QLabel>
#include <QList>
#include <QSet>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;
class QTimer;

// One row: the author's nickname followed by a full-width colon, and the message, each cut to what a row shows
// (VLMChatTableView::shownText, shownNickname).
class VLMChatCell : public QWidget {
    Q_OBJECT
public:
    explicit VLMChatCell(QWidget *parent = nullptr);
    void setModel(const TopicMessageModel &model);
    // The same with the message's shown text already cut.
    void setModel(const TopicMessageModel &model, const QString &shownText);
    [[nodiscard]] const TopicMessageModel &model() const { return m_model; }
    [[nodiscard]] QLabel *nicknameLabel() const { return m_nicknameLabel; }
    [[nodiscard]] QLabel *msgLabel() const { return m_msgLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TopicMessageModel m_model;
    QLabel *m_nicknameLabel = nullptr;
    QLabel *m_msgLabel = nullptr;
};

// The message rows, oldest first. Row heights are kept with their running sums, so appending costs the same however
// long the chat is. A message whose id is already shown is left out: the same message can come twice, as the echo of
// a sent text and again in a history page asked for on joining or rejoining.
//
// Any member can send a text of megabytes, and laying out or measuring a text takes time in its length: a row shows
// a message cut to kMaxShownChars (dataArray() keeps it whole), and of that the whole lines its box holds. The shown
// text is cut, laid out and measured once, when its row is added; binding a row to a widget, scrolling and resizing
// use what was kept.
class VLMChatTableView : public VLMRowPoolView {
    Q_OBJECT
public:
    // Longest part of a message laid out for a row, in UTF-16 units: more than a row holds (at most 1000 points high,
    // about 50 lines of 148 points), and short enough that laying it out takes a few milliseconds at most, so a row
    // never holds the window, whatever a member sends.
    static constexpr qsizetype kMaxShownChars = 3000;
    // Longest part of an author's nickname a row shows (the name column is 70 points wide).
    static constexpr qsizetype kMaxShownNicknameChars = 32;

    explicit VLMChatTableView(QWidget *parent = nullptr);

    [[nodiscard]] const QList<TopicMessageModel> &dataArray() const { return m_messages; }
    void append(const TopicMessageModel &message);
    // Adds the messages of a page (oldest first) that are not shown yet where their ids put them: after every shown
    // message with a smaller id, so that a newest page asked for after a rejoin fills in what was sent meanwhile, in
    // order, also when newer messages came in before it. A message without an id goes at the end.
    void merge(const QList<TopicMessageModel> &messages);
    void prepend(const QList<TopicMessageModel> &messages);
    // What a row shows of a message's text, in its lines of at most 148 points at 14 points: as many whole lines as
    // 1000 points hold, the last ending in "…" when that is not all of it (of a text longer than kMaxShownChars, the
    // part up to there, cut between two characters as the reader sees them).
    [[nodiscard]] static QString shownText(const QString &content);
    [[nodiscard]] static QString shownNickname(const QString &nickname);
    // The height of a message's row: its shown lines at 14 points (at most 1000), plus 10.
    [[nodiscard]] static int heightForMessage(const TopicMessageModel &message);
    [[nodiscard]] static int heightForShownText(const QString &shown);

signals:
    // The user scrolled the list (also when a scroll up at the top moved nothing); `top` is the content height at
    // the top of the view after the scroll.
    void liveScrolled(int top);

protected:
    [[nodiscard]] int rowCount() const override { return int(m_messages.size()); }
    [[nodiscard]] int rowTop(int row) const override { return m_tops[size_t(row)]; }
    [[nodiscard]] int rowAtY(int y) const override;
    [[nodiscard]] int contentHeight() const override { return m_tops.empty() ? 0 : m_tops.back(); }
    [[nodiscard]] QWidget *makeRow(QWidget *parent) override;
    void bindRow(QWidget *widget, int row) override;
    void wheelEvent(QWheelEvent *event) override;
    // A list that showed its end goes on showing it at its new height (the error line under it comes or goes).
    void resizeEvent(QResizeEvent *event) override;

private:
    // Whether the message is new here (one without an id always is), noting its id.
    bool takeNew(const TopicMessageModel &message);

    QList<TopicMessageModel> m_messages;
    QList<QString> m_shown; // m_shown[i] is what row i shows of m_messages[i]'s text
    QSet<QString> m_ids; // the ids of the shown messages
    std::vector<int> m_tops{0}; // m_tops[i] is the top of row i; the last entry is the content height
};

class VLMChatViewController : public QWidget, public VLMChatReceiver {
    Q_OBJECT
public:
    // The live and the session are the console's and outlive the panel.
    VLMChatViewController(LiveContext &live, UserSession &session, QWidget *parent = nullptr);
    // The room of the console's live this panel asks for its commands (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }
    ~VLMChatViewController() override;

    void setTopicID(const QString &topicID) { m_topicID = topicID; }
    [[nodiscard]] QString topicID() const { return m_topicID; }

    // ---- VLMChatReceiver ----
    void addMessage(const TopicMessageModel &message) override;
    void addMessages(const QList<TopicMessageModel> &messages) override;

    void sendButtonClick();
    // The room connection was reopened: an outstanding history request is given up, and texts the room did not echo
    // go back into the input.
    void connectionReopened();
    // The room answered a rejoin: what others wrote while the connection was down never came, so the newest history
    // page is asked for; of it, the messages not shown yet are shown in their order.
    void roomRejoined();
    // The time a history request or a sent text waits for the room's answer (10 s unless set).
    void setAnswerTimeoutMs(int ms);

    [[nodiscard]] const QList<TopicMessageModel> &dataArray() const { return m_tableView->dataArray(); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isReverse() const { return m_isReverse; }
    [[nodiscard]] VLMChatTableView *tableView() const { return m_tableView; }
    [[nodiscard]] QLineEdit *inputTF() const { return m_inputTF; }
    [[nodiscard]] QPushButton *sendButton() const { return m_sendButton; }
    // The error under the input; empty while there is none.
    [[nodiscard]] QString inputError() const;

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    LiveContext &m_live;
    UserSession &m_session;
    void liveScrolled(int top);
    void requestOlderHistory();
    // Texts sent but not echoed go back into the input with the error.
    void restoreUnconfirmed();
    void showInputError(bool shown);

    QString m_topicID;
    VLMChatTableView *m_tableView = nullptr;
    QLineEdit *m_inputTF = nullptr;
    QPushButton *m_sendButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    bool m_isReverse = false;
    bool m_isLoading = false;
    QTimer *m_historyTimer = nullptr;
    QTimer *m_echoTimer = nullptr;
    QStringList m_unconfirmed; // sent texts the room has not echoed yet, oldest first
};
