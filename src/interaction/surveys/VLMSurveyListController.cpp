// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/surveys/VLMSurveyListController.h"

#include "core/ui/Sheet.h"
#include "interaction/surveys/VLMSurveyController.h"
#include "interaction/surveys/VLMSurveyDataEngine.h"

#include "core/session/LiveConsole.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

VLMSurveyListControllerDelegate::~VLMSurveyListControllerDelegate() = default;
VLMSurveyCellDelegate::~VLMSurveyCellDelegate() = default;

namespace {

// Opens the chosen survey's form over the console the list was laid on (the live is that console's).
struct ConsoleSurveyOpener : VLMSurveyListControllerDelegate {
    ConsoleSurveyOpener(QWidget *console, UserSession &session, const LiveContext &live)
        : console(console), session(session), live(live)
    { }
    QPointer<QWidget> console;
    UserSession &session;
    const LiveContext &live;
    void selectSurvey(const VLMSurveyModel &survey) override
    {
        if (console)
            VLMSurveyController::addSurveyWith(console, survey, session, live);
    }
};

} // namespace

VLMSurveyCell::VLMSurveyCell(VLMSurveyCellDelegate *delegate, QWidget *parent)
    : QWidget(parent), m_delegate(delegate), m_title(new QLabel), m_release(new QPushButton)
{
    setFixedHeight(50);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color:black;"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_release);
    connect(m_release, &QPushButton::clicked, this, &VLMSurveyCell::releaseBtnClick);
}

void VLMSurveyCell::setSurvey(const VLMSurveyModel &survey, bool hostOrCompere)
{
    m_surveyId = survey._id;
    m_title->setText(survey.title);
    m_release->setVisible(hostOrCompere);
    const bool published = survey.published();
    m_release->setText(published ? QStringLiteral("取消发布") : QStringLiteral("发布"));
    ButtonStyle::filled(m_release, published ? QColor(200, 200, 200) : QColor(0, 148, 140));
}

void VLMSurveyCell::releaseBtnClick()
{
    if (m_delegate)
        m_delegate->surveyStatusChangeWith(m_surveyId);
}

VLMSurveyListController::VLMSurveyListController(const LiveContext &live, VLMSurveyListControllerDelegate *delegate,
                                                 QWidget *console)
    : OverlayPanel(console), m_live(live), m_delegate(delegate), m_console(console)
{
    setObjectName(QStringLiteral("VLMSurveyListController"));
    m_table = new QListWidget;
    m_table->setStyleSheet(QStringLiteral("QListWidget{background:white;border:none;}"));
    auto *close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("closeBtn"));
    auto *layout = new QVBoxLayout(bjView());
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(m_table, 1);
    connect(close, &QPushButton::clicked, this, &VLMSurveyListController::closeBtnClick);
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { selectRow(m_table->row(item)); });
    if (auto *live = dynamic_cast<LiveConsole *>(console))
        live->setSurveyList(this, this);
    show();
    loadData();
}

VLMSurveyListController::~VLMSurveyListController()
{
    if (auto *live = dynamic_cast<LiveConsole *>(m_console.data()))
        live->setSurveyList(nullptr, nullptr);
}

VLMSurveyListController *VLMSurveyListController::addSurveyList(QWidget *console, VLMRoomRequests &room,
                                                                UserSession &session, const LiveContext &live)
{
    auto opener = std::make_unique<ConsoleSurveyOpener>(console, session, live);
    auto *list = new VLMSurveyListController(live, opener.get(), console);
    list->m_ownDelegate = std::move(opener);
    list->setRoom(&room);
    return list;
}

bool VLMSurveyListController::hostOrCompere(const LiveContext &live)
{
    return live.selfIsHost() || live.isCompere();
}

QString VLMSurveyListController::liveId() const
{
    const auto &live = m_live.liveInfo();
    return live ? live->video._id : QString();
}

VLMSurveyCell *VLMSurveyListController::cellAt(int row) const
{
    return qobject_cast<VLMSurveyCell *>(m_table->itemWidget(m_table->item(row)));
}

void VLMSurveyListController::loadData()
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    const std::optional<QString> isShow = hostOrCompere() ? std::nullopt : std::optional(QStringLiteral("1"));
    QPointer<VLMSurveyListController> self(this);
    VLMSurveyDataEngine::getSurveyListWithControl(
        this, liveId(), isShow, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            HNQProgressHUD::dismiss();
            if (!self)
                return;
            if (error) {
                PZSingleton::showAlertWithContent(error->description, self->window());
                return;
            }
            self->m_dataSource.append(SurveyModels::surveysOf(reply));
            self->reloadData();
        });
}

void VLMSurveyListController::reloadData()
{
    const bool admin = hostOrCompere();
    m_table->clear();
    for (const VLMSurveyModel &survey : std::as_const(m_dataSource)) {
        auto *item = new QListWidgetItem(m_table);
        item->setSizeHint(QSize(0, 50));
        auto *cell = new VLMSurveyCell(this);
        cell->setSurvey(survey, admin);
        m_table->setItemWidget(item, cell);
    }
}

void VLMSurveyListController::surveyStatusChangeWith(const QString &surveyId)
{
    if (!hostOrCompere())
        return;
    const auto it = std::find_if(m_dataSource.begin(), m_dataSource.end(),
                                 [&](const VLMSurveyModel &s) { return s._id == surveyId; });
    if (it == m_dataSource.end())
        return;
    // The room must hear of the change: while it rejoins, the survey stays as it is.
    if (m_room->refuseWhileRejoining())
        return;
    const QString previous = it->is_show;
    it->is_show = it->published() ? QStringLiteral("0") : QStringLiteral("1");
    const QString isShow = it->is_show;
    reloadData();
    QJsonArray items;
    for (const VLMSurveyModel &survey : std::as_const(m_dataSource))
        if (survey.published())
            items.append(JsonModel::toJson(survey));
    HNQProgressHUD::showMessage(QStringLiteral("提交中"), this);
    QPointer<VLMSurveyListController> self(this);
    VLMSurveyDataEngine::editSurveyIsShowWithControl(
        this, liveId(), surveyId, isShow,
        [self, surveyId, previous, items](const QJsonObject &, const std::optional<NQAPIError> &error) {
            HNQProgressHUD::dismiss();
            if (!self)
                return;
            if (error) {
                // The server kept the old state: so does the row, and the room is not told.
                for (VLMSurveyModel &survey : self->m_dataSource)
                    if (survey._id == surveyId)
                        survey.is_show = previous;
                self->reloadData();
                PZSingleton::showAlertWithContent(error->description, self->window());
                return;
            }
            self->m_room->socketChangeSurveyWith(items);
        });
}

void VLMSurveyListController::socketSurveyChangeWith(const QJsonArray &items)
{
    if (hostOrCompere()) {
        QSet<QString> shown;
        for (const QJsonValue &item : items) {
            QString id;
            if (item.isObject() && JsonModel::read(item.toObject().value(QStringLiteral("id")), id))
                shown.insert(id);
        }
        for (VLMSurveyModel &survey : m_dataSource)
            survey.is_show = shown.contains(survey._id) ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        m_dataSource.clear();
        for (const QJsonValue &item : items)
            if (const auto survey =
                    item.isObject() ? JsonModel::fromJson<VLMSurveyModel>(item.toObject()) : std::nullopt)
                m_dataSource.append(*survey);
    }
    reloadData();
}

void VLMSurveyListController::selectRow(int row)
{
    if (row < 0 || row >= m_dataSource.size())
        return;
    const VLMSurveyModel survey = m_dataSource.at(row);
    VLMSurveyListControllerDelegate *delegate = m_delegate;
    // The delegate may be this list's own opener: keep it alive until the form is open.
    std::unique_ptr<VLMSurveyListControllerDelegate> own = std::move(m_ownDelegate);
    if (auto *live = dynamic_cast<LiveConsole *>(m_console.data()))
        live->setSurveyList(nullptr, nullptr);
    removeFromParent();
    if (delegate)
        delegate->selectSurvey(survey);
    m_table->clearSelection();
}

void VLMSurveyListController::closeBtnClick()
{
    QPointer<VLMSurveyListController> self(this);
    Sheet::confirm(window(), QStringLiteral("提示"), QStringLiteral("你确定要退出本次调研吗？"), [self] {
        if (self)
            self->removeFromParent();
    });
}
