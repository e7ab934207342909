// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The survey list over the live console. Every member sees the live's surveys in it (a viewer the published ones);
// the host and comperes publish and withdraw them, and every change is told to the room as a survey change, so that
// the lists other members show follow. The console hands each survey change it receives to the list it shows.
// Choosing a survey closes the list and opens the survey's form over the console. The list reads the live and the
// user's roles from the console's live context; it lies on that console and goes with it.

#include "core/session/VLMSurveyChangeReceiver.h"
#include "interaction/common/OverlayPanel.h"
#include "interaction/surveys/VLMSurveyModels.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QPointer>

#include <memory>

class LiveContext;
class QLabel;
class QListWidget;
class QPushButton;
class UserSession;

class VLMSurveyListControllerDelegate {
public:
    virtual ~VLMSurveyListControllerDelegate();
    // A survey was chosen from the list.
    virtual void selectSurvey(const VLMSurveyModel &survey) = 0;
};

class VLMSurveyCellDelegate {
public:
    virtual ~VLMSurveyCellDelegate();
    virtual void surveyStatusChangeWith(const QString &surveyId) = 0;
};

class VLMSurveyCell : public QWidget {
    Q_OBJECT
public:
    explicit VLMSurveyCell(VLMSurveyCellDelegate *delegate, QWidget *parent = nullptr);
    // The title; for host and compere the publish button: "取消发布" on grey when published, "发布" on teal.
    void setSurvey(const VLMSurveyModel &survey, bool hostOrCompere);
    void releaseBtnClick();

    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QPushButton *releaseBtn() const { return m_release; }

private:
    VLMSurveyCellDelegate *m_delegate = nullptr;
    QString m_surveyId;
    QLabel *m_title = nullptr;
    QPushButton *m_release = nullptr;
};

class VLMSurveyListController : public OverlayPanel, public VLMSurveyChangeReceiver, public VLMSurveyCellDelegate {
    Q_OBJECT
public:
    // Laid over `console`; when that is the live console, the list gets the room's survey changes while it shows.
    VLMSurveyListController(const LiveContext &live, VLMSurveyListControllerDelegate *delegate, QWidget *console);
    ~VLMSurveyListController() override;

    // The console's survey button: a new list over the console, whose chosen survey opens its form there. The list
    // tells `room` of its publications; list and form show the console's live (`live`) to the session's user.
    static VLMSurveyListController *addSurveyList(QWidget *console, VLMRoomRequests &room, UserSession &session,
                                                  const LiveContext &live);
    // The room told of the list's publications (none: it is not told).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }

    void loadData();
    [[nodiscard]] const QList<VLMSurveyModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] QListWidget *tableView() const { return m_table; }
    [[nodiscard]] VLMSurveyCell *cellAt(int row) const;

    // Publishes or withdraws the survey (host and compere only).
    void surveyStatusChangeWith(const QString &surveyId) override;
    // A survey change from the room: host and compere keep their list and mark published exactly the received
    // surveys; a viewer's list becomes the received surveys.
    void socketSurveyChangeWith(const QJsonArray &items) override;
    void selectRow(int row);
    void closeBtnClick();

    // The user is the live's host or a compere.
    [[nodiscard]] static bool hostOrCompere(const LiveContext &live);

private:
    void reloadData();
    [[nodiscard]] QString liveId() const;
    [[nodiscard]] bool hostOrCompere() const { return hostOrCompere(m_live); }

    const LiveContext &m_live;
    VLMSurveyListControllerDelegate *m_delegate = nullptr;
    std::unique_ptr<VLMSurveyListControllerDelegate> m_ownDelegate;
    QPointer<QWidget> m_console;
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    QList<VLMSurveyModel> m_dataSource;
    QListWidget *m_table = nullptr;
};
