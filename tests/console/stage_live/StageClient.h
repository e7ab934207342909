// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One client of the two-client stage run: a real live console on the stand-in, with the audio/video service played
// by an in-process fake (the test says when a member's picture is available) or by the real engine against the live's
// media server. The host's client runs in the test; the member's runs in a child process (stage_member_client) that
// takes line commands and answers with its state.

#include "console/VLMMainWindowController.h"
#include "console/bar/LiveBottomToolsViewController.h"
#include "console/chat/VLMChatViewController.h"
#include "console/menu/VLMMenuViewController.h"
#include "console/online/VLMOnlineUserCellView.h"
#include "console/online/VLMOnlineUserViewController.h"
#include "console/stage/VLMStageController.h"
#include "console/wall/VLMLiveDisplayViewController.h"
#include "core/session/AlertPresenter.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "platform/av/GstAvEngine.h"
#include "signalling/hub/VLMSocketManage.h"

#include "FakeAvClients.h"
#include "RecordingAlerts.h"
#include "TestWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace stagetest {

inline const QString kLive = QStringLiteral("501");
inline const QString kHost = QStringLiteral("10001");
inline const QString kMember = QStringLiteral("10004");
inline const QString kViewer = QStringLiteral("10005");

using RecordedAlerts = TestSupport::RecordingAlerts;

// The invitation waits for the test's answer; an ended invitation is gone.
class ScriptedSheets : public VLMStageSheets {
public:
    explicit ScriptedSheets(RecordedAlerts &alerts) : m_alerts(alerts) { }
    QString invitation;
    std::function<void(int)> answer;
    int invitations = 0;
    void presentInvitation(const QString &text, QWidget *, std::function<void(int)> answered) override
    {
        ++invitations;
        invitation = text;
        answer = std::move(answered);
    }
    void endInvitation() override
    {
        invitation.clear();
        answer = nullptr;
    }
    void showAlert(const QString &text, QWidget *) override { m_alerts.texts.append(text); }
    void press(int button)
    {
        auto answered = std::exchange(answer, nullptr);
        invitation.clear();
        if (answered)
            answered(button);
    }

private:
    RecordedAlerts &m_alerts;
};

inline void pointAt(const QString &baseUrl, quint16 port)
{
    AppSettings::setValue(AppSettings::kApiEnvironment, QStringLiteral("custom"));
    AppSettings::setValue(AppSettings::kCustomApiBaseUrl, baseUrl);
    AppSettings::setValue(AppSettings::kProductionApiHost, baseUrl);
    AppSettings::setValue(AppSettings::kWebSite, baseUrl);
    AppSettings::setValue(AppSettings::kRoomHost, QStringLiteral("127.0.0.1:%1").arg(port));
}

class StageClient {
public:
    // Signs the user in with the token and opens the live's console, on the fake audio/video service or on the given
    // engine (which is handed the live's media server).
    void open(const QString &userId, const QString &nickname, const QString &token, av::GstAvEngine *engine = nullptr)
    {
        PZSingleton *session = PZSingleton::getInstance(); // the live window still takes its session from here
        session->setAlertPresenter(&alerts);
        UserModel user;
        user.user_id = userId;
        user.nickname = nickname;
        session->setUsermodel(user);
        session->setAccesstoken(token);
        session->setServerClientDifftime(0);
        VLMSocketConnection::Timing timing;
        timing.connectTimeoutMs = TestSupport::timeoutMs();
        timing.retryDelayMs = 100;
        timing.pingIntervalMs = 60000;
        window = new VLMMainWindowController(PZSingleton::getInstance()->session(), nullptr);
        console()->hub().setConnectionTiming(timing);
        if (engine) {
            console()->setCloudClient(engine);
            QObject::connect(&console()->startSequence(), &ConsoleStartSequence::mediaServerReceived, engine,
                             [engine](const QUrl &server) { engine->setRoomServer(server); });
        } else {
            console()->setCloudClient(&media);
        }
        console()->stageController()->setSheets(std::make_unique<ScriptedSheets>(alerts));
        window->setLiveID(kLive);
        window->resize(1200, 800);
        window->show();
    }
    [[nodiscard]] VLMMainViewController *console() const { return window ? window->contentViewController() : nullptr; }
    [[nodiscard]] VLMLiveDisplayViewController *wall() const { return console() ? console()->displayVC() : nullptr; }
    [[nodiscard]] VLMChatViewController *chat() const { return console() ? console()->chatVC() : nullptr; }
    [[nodiscard]] ScriptedSheets *scripted() const
    {
        return static_cast<ScriptedSheets *>(console()->stageController()->sheets());
    }

    // The member's row in the online list (once it is listed) and its right-click menu.
    [[nodiscard]] VLMOnlineUserCellView *cellOf(const QString &uasid) const
    {
        VLMOnlineUserViewController *panel = console() ? console()->onlineVC() : nullptr;
        for (int row = 0; panel && row < panel->shownCount(); ++row)
            if (panel->shownEntryAt(row)->uasid == uasid)
                return panel->cellForRow(row);
        return nullptr;
    }
    [[nodiscard]] std::unique_ptr<QMenu> menuOf(const QString &uasid) const
    {
        VLMOnlineUserViewController *panel = console()->onlineVC();
        return std::unique_ptr<QMenu>(panel->menuForEntry(panel->members()->entryWithID(uasid)));
    }
    void triggerMenuItem(const QString &uasid, const QString &text) const
    {
        const std::unique_ptr<QMenu> menu = menuOf(uasid);
        for (QAction *action : menu->actions())
            if (action->text() == text)
                action->trigger();
    }

    // The audio/video room lets the wall in (once the wall exists).
    bool enterMediaRoom()
    {
        if (!wall() || !media.delegate())
            return false;
        if (!wall()->isEnterRoom())
            media.delegate()->onEnterRoom(1);
        return wall()->isEnterRoom();
    }
    void setVideoAvailable(const QString &uasid, bool available)
    {
        if (media.delegate())
            media.delegate()->onUserVideoAvailable(uasid, available);
    }
    void send(const QString &text)
    {
        chat()->inputTF()->setText(text);
        chat()->sendButtonClick();
    }

    [[nodiscard]] QJsonObject state() const
    {
        QJsonArray members;
        if (console()) {
            const VLMOnlineUserListModel *model = console()->onlineUsers();
            for (int row = 0; row < model->count(); ++row) {
                const auto m = model->entryAt(row);
                members.append(QStringLiteral("%1:%2:%3").arg(m->uasid, m->platform).arg(m->interactStatus));
            }
        }
        QJsonArray chatTexts;
        if (chat())
            for (const TopicMessageModel &m : chat()->dataArray())
                chatTexts.append(m.content);
        QJsonArray menuItems;
        if (const VLMMenuViewController *menu = console() ? console()->menuVC() : nullptr)
            for (const VLMMenuCellModel &item : menu->dataAry())
                menuItems.append(item.itemName);
        const ScriptedSheets *sheet = console() ? scripted() : nullptr;
        const LiveBottomToolsViewController *bar = console() ? console()->liveBottomToolsVC() : nullptr;
        return {{QStringLiteral("members"), members},
                {QStringLiteral("tiles"), QJsonArray::fromStringList(wall() ? wall()->videoKeys() : QStringList())},
                {QStringLiteral("chat"), chatTexts},
                {QStringLiteral("input"), chat() ? chat()->inputTF()->text() : QString()},
                {QStringLiteral("inputError"), chat() ? chat()->inputError() : QString()},
                {QStringLiteral("alerts"), QJsonArray::fromStringList(alerts.texts)},
                {QStringLiteral("invitation"), sheet ? sheet->invitation : QString()},
                {QStringLiteral("invitations"), sheet ? sheet->invitations : 0},
                {QStringLiteral("media"), QJsonArray::fromStringList(media.calls)},
                {QStringLiteral("connected"), console() && console()->hub().socketIsConnected()},
                {QStringLiteral("loadingHistory"), chat() ? chat()->isLoading() : false},
                {QStringLiteral("micImage"), bar ? LiveBottomToolsViewController::imageOf(bar->btn_mic()) : QString()},
                {QStringLiteral("micClosed"), bar ? bar->isMicClose() : false},
                {QStringLiteral("cameraImage"),
                 bar ? LiveBottomToolsViewController::imageOf(bar->btn_camera()) : QString()},
                {QStringLiteral("cameraClosed"), bar ? bar->isCameraClose() : false},
                {QStringLiteral("sideMenu"), menuItems}};
    }

    RecordedAlerts alerts;
    TestSupport::FakeCloudAvClient media;
    QPointer<VLMMainWindowController> window;
};

} // namespace stagetest
