// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The meeting detail screen of a meeting-number login, shown by the home window while a meeting detail is stored:
// the meeting's number, topic, times, administrator, field and speakers, a button that starts the meeting (after
// the server has checked its time) and one that opens the pre-meeting test page.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppWindows;
class QLabel;
class QPushButton;
class UserSession;
#include "core/web/VLMLiveTestViewController.h"

class VLMCustomMeetViewController : public QWidget {
    Q_OBJECT
public:
    // Shows the session's meeting detail as it is when the page opens; the meeting opens through the window opener,
    // which must outlive the page.
    VLMCustomMeetViewController(const UserSession &session, AppWindows &windows, QWidget *parent = nullptr);

    void startMeetBtnClick();
    void meetTestBtnClick();

    [[nodiscard]] QPushButton *meetTestBtn() const { return m_meetTestBtn; }
    [[nodiscard]] QPushButton *startMeetBtn() const { return m_startMeetBtn; }
    [[nodiscard]] QLabel *meetNumberlabel() const { return m_meetNumberlabel; }
    [[nodiscard]] QLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel *fieldLabel() const { return m_fieldLabel; }
    [[nodiscard]] QLabel *startLabel() const { return m_startLabel; }
    [[nodiscard]] QLabel *endLabel() const { return m_endLabel; }
    [[nodiscard]] QLabel *adminLabel() const { return m_adminLabel; }
    [[nodiscard]] QLabel *speakerLabel() const { return m_speakerLabel; }
    // The pre-meeting test window while it is open.
    [[nodiscard]] VLMLiveTestViewController *liveTestWindow() const { return m_liveTest; }

    // The speakers' nicknames in list order, joined with ",".
    [[nodiscard]] static QString speakerNames(const QJsonObject &detail);

private:
    AppWindows &m_windows;
    QJsonObject m_detail;
    QPushButton *m_meetTestBtn = nullptr;
    QPushButton *m_startMeetBtn = nullptr;
    QLabel *m_meetNumberlabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_fieldLabel = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QLabel *m_adminLabel = nullptr;
    QLabel *m_speakerLabel = nullptr;
    QPointer<VLMLiveTestViewController> m_liveTest;
    bool m_checking = false;
};
