// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "core/ui/Sheet.h"
#include "interaction/quiz/VLMAnswerDetailViewController.h"
#include "interaction/quiz/VLMQuizMessages.h"
#include "interaction/quiz/VLMQuizViews.h"
#include "interaction/surveys/VLMSurveyDataEngine.h"

#include "console/WindowRoom.h"
#include "console/data/VLMLiveDetailDataEngine.h"

#include "core/models/JsonModel.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/WindowPlacement.h"
#include "signalling/hub/VLMRoomAlertPresenter.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VLMLiveAnswerViewController::VLMLiveAnswerViewController(UserSession &session, LiveContext &live, QWidget *parent)
    : QWidget(parent), m_session(session), m_live(live)
{
    setObjectName(QStringLiteral("VLMLiveAnswerViewController"));
    auto *layout = new QVBoxLayout(this);
    m_onlineLabel = new QLabel(this);
    m_onlineLabel->setText(QStringLiteral("在线人数:0"));
    m_table = new QListWidget(this);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_openOrCloseBtn = new QPushButton(kAnsweringOpen, this);
    layout->addWidget(m_onlineLabel);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_openOrCloseBtn, 0, Qt::AlignRight);
    connect(m_openOrCloseBtn, &QPushButton::clicked, this, &VLMLiveAnswerViewController::openOrCloseBtnClick);
    connect(m_table, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectSurveyAt(m_table->row(item)); });
    PZSingleton::getInstance()->setLiveAnswerVC(this);
    m_room = std::make_unique<WindowRoom>(this, m_live, m_session);
    // The room's alerts go on this window and close with it: none is left to answer for a room that is gone.
    m_room->hub().setAlertPresenter(std::make_unique<VLMMessageBoxAlertPresenter>(this));
}

VLMLiveAnswerViewController::~VLMLiveAnswerViewController()
{
    if (m_detail)
        m_detail->closeScreen();
}

VLMSocketManage &VLMLiveAnswerViewController::hub() const
{
    return m_room->hub();
}

void VLMLiveAnswerViewController::viewDidLoad()
{
    loadDataSurveyList();
    getVideoInfo();
}

void VLMLiveAnswerViewController::loadDataSurveyList()
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    QPointer<VLMLiveAnswerViewController> self(this);
    VLMSurveyDataEngine::getSurveyListWithControl(
        this, m_live.currentLiveID(), std::nullopt,
        [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            if (error) {
                HNQProgressHUD::showError(error->description, self);
                return;
            }
            HNQProgressHUD::dismiss();
            self->m_surveyArr.append(SurveyModels::surveysOf(reply));
            self->m_table->clear();
            for (const VLMSurveyModel &survey : std::as_const(self->m_surveyArr)) {
                auto *item = new QListWidgetItem(self->m_table);
                auto *cell = new VLMSurveyTableCell;
                cell->setSurvey(survey);
                item->setSizeHint(QSize(0, 50));
                self->m_table->setItemWidget(item, cell);
            }
        });
}

void VLMLiveAnswerViewController::getVideoInfo()
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    QPointer<VLMLiveAnswerViewController> self(this);
    VLMLiveDetailDataEngine::liveID(
        this, m_live.currentLiveID(), [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            if (error) {
                HNQProgressHUD::dismiss();
                PZSingleton::showAlertWithContent(error->description);
                return;
            }
            QString readError;
            auto detail =
                JsonModel::fromJson<LiveDetailModel>(reply.value(QStringLiteral("data")).toObject(), &readError);
            if (!detail) {
                HNQProgressHUD::dismiss();
                PZSingleton::showAlertWithContent(readError);
                return;
            }
            LiveContext &live = self->m_live;
            const std::optional<UserModel> &user = self->m_session.usermodel();
            live.setLiveInfo(detail, user ? std::optional<QString>(user->user_id) : std::nullopt);
            const QString userId = user ? user->user_id : QString();
            const bool host = live.checkUserIsHostWithID(userId);
            const bool compere = live.checkUserIsCompereWithID(userId);
            if (!host && !compere) {
                PZSingleton::showAlertWithContent(QStringLiteral("请使用微信小程序进入"), [self] {
                    if (self)
                        self->closeLive();
                });
                return;
            }
            self->m_room->hub().setDelegate(self);
            // The hub acts for a host or compere from the live's flags; both are set for either role.
            live.setSelfIsHost(true);
            live.setIsCompere(true);
            self->m_room->open();
        });
}

void VLMLiveAnswerViewController::closeLive()
{
    if (std::exchange(m_closed, true))
        return;
    if (m_detail)
        m_detail->closeScreen();
    m_room->end();
    PZSingleton *windows = PZSingleton::getInstance();
    if (windows->liveAnswerVC() == this) {
        m_live.setCurrentLiveID(QString());
        m_live.setLiveInfo(std::nullopt, std::nullopt);
        windows->setLiveAnswerVC(nullptr);
        windows->setLiveAnswerWindowVC(nullptr);
        m_live.setSelfIsHost(false);
        m_live.setIsCompere(false);
    }
    window()->close();
}

void VLMLiveAnswerViewController::setLayoutTitle(const QString &title)
{
    m_layout = title;
    m_openOrCloseBtn->setText(title);
}

void VLMLiveAnswerViewController::openOrCloseBtnClick()
{
    const bool closing = m_layout == kAnsweringOpen;
    const QJsonObject record = closing ? QuizMessages::layoutRecord(m_session, QuizMessages::kEnd)
                                       : QuizMessages::layoutRecord(m_session, QuizMessages::kNormal);
    if (QuizMessages::send(&m_room->hub(), QuizMessages::pushLayout(record)) != RoomSend::Written) {
        HNQProgressHUD::showError(QStringLiteral("发送失败，请检查网络连接"), this);
        return; // the room was not told: the button keeps its state
    }
    setLayoutTitle(closing ? kAnsweringClosed : kAnsweringOpen);
}

void VLMLiveAnswerViewController::selectSurveyAt(qsizetype row)
{
    if (row >= 0 && row < m_surveyArr.size())
        openDetail(m_surveyArr.at(row), std::nullopt);
    m_table->clearSelection();
}

void VLMLiveAnswerViewController::openDetail(const VLMSurveyModel &survey, const std::optional<QJsonObject> &socketData)
{
    if (m_detail)
        m_detail->closeScreen();
    auto *detail = new VLMAnswerDetailViewController(m_session, m_live, survey, m_online, window());
    m_detail = detail;
    detail->setHub(&m_room->hub());
    PZSingleton::getInstance()->setAnswerDetailVC(detail);
    if (socketData)
        detail->setSocketData(*socketData);
    detail->open();
    detail->loadData();
}

void VLMLiveAnswerViewController::updataLayoutWith(const QJsonObject &data)
{
    const std::optional<QJsonObject> record = QuizMessages::receivedRecord(data, m_live);
    if (!record)
        return;
    if (m_detail) {
        m_detail->liveAnswerLayoutDidChangeWith(data);
        return;
    }
    const QString layout = record->value(QStringLiteral("layout")).toString();
    if (layout == QLatin1String(QuizMessages::kEnd)) {
        setLayoutTitle(kAnsweringClosed);
    } else if (layout == QLatin1String(QuizMessages::kNormal)) {
        setLayoutTitle(kAnsweringOpen);
    } else if (layout == QLatin1String(QuizMessages::kQuestion) || layout == QLatin1String(QuizMessages::kResult)) {
        const QString surveyId = QuizMessages::textOf(
            record->value(QStringLiteral("question")).toObject().value(QStringLiteral("survey_id")));
        for (const VLMSurveyModel &survey : std::as_const(m_surveyArr)) {
            if (!surveyId.isEmpty() && survey._id == surveyId) {
                openDetail(survey, data);
                return;
            }
        }
    }
}

void VLMLiveAnswerViewController::setOnline(qsizetype count)
{
    m_online = qMax<qsizetype>(0, count);
    m_onlineLabel->setText(QStringLiteral("在线人数:%1").arg(m_online));
    if (m_detail)
        m_detail->setOnlineNumber(m_online);
}

void VLMLiveAnswerViewController::socketConnectSuccess()
{
    if (const auto &detail = m_live.liveInfo())
        m_room->hub().joinRoomWithID(detail->video.room_id);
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

void VLMLiveAnswerViewController::liveAnswerLayoutDidChangeWith(const QJsonObject &data)
{
    updataLayoutWith(data);
}

void VLMLiveAnswerViewController::pullLiveSurveyStatisSuccess(const QJsonObject &message)
{
    if (m_detail)
        m_detail->pullLiveSurveyStatisSuccess(message);
}

VLMLiveAnswerWindowController::VLMLiveAnswerWindowController(UserSession &session, LiveContext &live, QWidget *parent)
    : QWidget(parent, Qt::Window), m_quiz(new VLMLiveAnswerViewController(session, live, this))
{
    setObjectName(QStringLiteral("VLMLiveAnswerWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_quiz);
    WindowPlacement::sizeForPrimaryScreen(this);
}

QString VLMLiveAnswerWindowController::titleFor(const QString &liveId, const QString &title)
{
    return QStringLiteral("(直播ID:%1)%2").arg(liveId, title);
}

void VLMLiveAnswerWindowController::closeEvent(QCloseEvent *event)
{
    if (m_quiz->closed()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    QPointer<VLMLiveAnswerViewController> quiz(m_quiz);
    Sheet::confirm(this, QStringLiteral("提示"), QStringLiteral("您确定要退出直播答题?"), [quiz] {
        if (quiz)
            quiz->closeLive();
    });
}
