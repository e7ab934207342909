// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The comment thread beside a recorded live: the topic's comments, the user's own on the right and everyone else's
// on the left, text or picture, and a field to add one. The comments and their polling are the topic thread's; the
// thread asks for older comments when the user scrolls up to the list's very top (or further up while there).
//
// Anyone can store a comment of megabytes, and laying out or measuring a text takes time in its length: a row shows
// a comment cut to kMaxShownChars (the thread's dataSource() keeps it whole), and of that the whole lines its box
// holds. A row is made, and its text cut, laid out and measured, once, when its comment arrives; a page that arrives
// later adds its own rows and leaves the others be. The lines are as wide as the list leaves them (kTextWidth at
// most): when the list's width changes that, the rows' texts are laid out again, in the rows that are there.

#include "signalling/topic/VLMTopicThread.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class UserSession;

class VLMVideoChatViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureRowHeight = 147;
    // Longest part of a comment a row shows, in UTF-16 units: more than anyone reads in a comment, and short enough
    // that measuring and laying it out never holds the window.
    static constexpr qsizetype kMaxShownChars = 3000;
    // Longest part of an author's nickname a row shows.
    static constexpr qsizetype kMaxShownNicknameChars = 32;
    // Widest a comment's lines are laid out, in pixels.
    static constexpr int kTextWidth = 200;

    // `session`: signs the avatars' and pictures' CDN paths.
    VLMVideoChatViewController(UserSession &session, const LiveContext &live, QWidget *parent = nullptr);

    // Stops the thread's polling.
    void removeTimer();
    [[nodiscard]] bool isPolling() const { return m_thread->isPolling(); }
    [[nodiscard]] VLMTopicThread *thread() const { return m_thread; }

    void sendMsgBtnClick();

    [[nodiscard]] QListWidget *tableView() const { return m_tableView; }
    [[nodiscard]] QLineEdit *chatTextField() const { return m_chatTextField; }
    [[nodiscard]] QPushButton *sendBtn() const { return m_sendBtn; }

    // What a row shows of a comment's text, in its lines of at most `width` pixels at 14 pixels: as many whole lines
    // as 1000 pixels hold, the last ending in "…" when that is not all of it (of a text longer than kMaxShownChars,
    // the part up to there, cut between two characters as the reader sees them).
    [[nodiscard]] static QString shownText(const QString &content, int width = kTextWidth);
    // The width of the lines in a list `listWidth` pixels wide: what the row's margins, avatar and bubble leave, at
    // most kTextWidth.
    [[nodiscard]] static int textWidthFor(int listWidth);
    // The height of a comment's row: 147 for a picture, else the shown lines' height at 14 pixels, plus 62.
    [[nodiscard]] static int rowHeight(const TopicMessageModel &message, int width = kTextWidth);

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadData(VLMTopicThread::PageKind kind, int added);
    // The user scrolled the list to `top`: at the very top the older page is asked for.
    void userScrolled(int top);
    QWidget *rowFor(const TopicMessageModel &message, const QString &shown);
    // A row for the comment, made at `index` of the list.
    void insertRow(int index, const TopicMessageModel &message);
    // Lays the rows' texts out again when the list's width changes the width of their lines.
    void fitRowsToWidth();

    VLMTopicThread *m_thread;
    UserSession &m_session;
    QListWidget *m_tableView = nullptr;
    QLineEdit *m_chatTextField = nullptr;
    QPushButton *m_sendBtn = nullptr;
    bool m_reloading = false;
    int m_textWidth = kTextWidth; // of the rows' lines
    bool m_fitPending = false; // the list was resized, and its rows are to be fitted to it
};
