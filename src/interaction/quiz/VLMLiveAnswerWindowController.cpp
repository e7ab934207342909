// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "console/VLMMainWindowController.h"
#include "console/data/VLMLiveDetailDataEngine.h"

#include "console/RoomSession.h"
#include "core/models/JsonModel.h"
#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

VLMLiveAnswerViewController::VLMLiveAnswerViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMLiveAnswerViewController"));
    auto *layout = new QVBoxLayout(this);
    m_onlineLabel = new QLabel(this);
    layout->addWidget(m_onlineLabel);
    layout->addStretch(1);
    PZSingleton::getInstance()->setLiveAnswerVC(this);
}

void VLMLiveAnswerViewController::getVideoInfo()
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    VLMLiveDetailDataEngine::liveID(
        this, PZSingleton::getInstance()->currentLiveID(),
        [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            HNQProgressHUD::dismiss();
            if (error) {
                PZSingleton::showAlertWithContent(error->description);
                return;
            }
            QString readError;
            auto detail =
                JsonModel::fromJson<LiveDetailModel>(reply.value(QStringLiteral("data")).toObject(), &readError);
            if (!detail) {
                PZSingleton::showAlertWithContent(readError);
                return;
            }
            PZSingleton *session = PZSingleton::getInstance();
            session->setLiveInfo(detail);
            const QString userId = session->usermodel() ? session->usermodel()->user_id : QString();
            const bool host = session->checkUserIsHostWithID(userId);
            const bool compere = session->checkUserIsCompereWithID(userId);
            if (!host && !compere) {
                QPointer<VLMLiveAnswerViewController> self(this);
                PZSingleton::showAlertWithContent(QStringLiteral("请使用微信小程序进入"), [self] {
                    if (self)
                        self->closeLive();
                });
                return;
            }
            VLMSocketManage *hub = VLMSocketManage::getInstance();
            hub->setDelegate(this);
            // The hub acts for a host or compere from the session's flags.
            session->setSelfIsHost(host);
            session->setIsCompere(compere);
            m_roomOpened = true;
            hub->initSocket();
        });
}

void VLMLiveAnswerViewController::closeLive()
{
    if (std::exchange(m_closed, true))
        return;
    RoomSession::end(this, m_roomOpened);
    PZSingleton *session = PZSingleton::getInstance();
    if (session->liveAnswerVC() == this) {
        session->setCurrentLiveID(QString());
        session->setLiveInfo(std::nullopt);
        session->setLiveAnswerVC(nullptr);
        session->setLiveAnswerWindowVC(nullptr);
    }
    window()->close();
}

void VLMLiveAnswerViewController::setOnline(qsizetype count)
{
    m_online = qMax<qsizetype>(0, count);
    m_onlineLabel->setText(QStringLiteral("在线人数:%1").arg(m_online));
}

void VLMLiveAnswerViewController::socketConnectSuccess()
{
    if (const auto &detail = PZSingleton::getInstance()->liveInfo())
        VLMSocketManage::getInstance()->joinRoomWithID(detail->video.room_id);
}

void VLMLiveAnswerViewController::socketJoinRoomSuccessWithData(const QJsonObject &message)
{
    const QJsonArray members =
        message.value(QStringLiteral("data")).toObject().value(QStringLiteral("room_member_list")).toArray();
    setOnline(members.size() + 1);
}

void VLMLiveAnswerViewController::userJoinRoomWithData(const QJsonObject &)
{
    setOnline(m_online + 1);
}

void VLMLiveAnswerViewController::userOffLineWithData(const QJsonObject &)
{
    setOnline(m_online - 1);
}

void VLMLiveAnswerViewController::liveAnswerLayoutDidChangeWith(const QJsonObject &)
{
    // The quiz layouts come with the quiz window's own work.
}

void VLMLiveAnswerViewController::pullLiveSurveyStatisSuccess(const QJsonObject &)
{
    // The answer statistics come with the quiz window's own work.
}

VLMLiveAnswerWindowController::VLMLiveAnswerWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window), m_quiz(new VLMLiveAnswerViewController(this))
{
    setObjectName(QStringLiteral("VLMLiveAnswerWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_quiz);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const auto sizes = VLMMainWindowController::sizesForScreen(screen->geometry().size());
        resize(sizes.content);
        setMaximumSize(sizes.maximum);
        setMinimumSize(sizes.minimum);
    }
}

QString VLMLiveAnswerWindowController::titleFor(const QString &liveId, const QString &title)
{
    return QStringLiteral("(直播ID:%1)%2").arg(liveId, title);
}

void VLMLiveAnswerWindowController::closeEvent(QCloseEvent *event)
{
    m_quiz->closeLive();
    QWidget::closeEvent(event);
}
