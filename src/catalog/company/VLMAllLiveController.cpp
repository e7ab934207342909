// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMAllLiveController.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMCatalogItemDelegate.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMCatalogRules.h"
#include "catalog/company/VLMMoreViewController.h"
#include "catalog/company/VLMScrollPaging.h"
#include "catalog/widgets/VLMRowListView.h"
#include "core/api/VLMLiveVideoDataEngine.h"
#include "core/session/AppWindows.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "core/ui/HNQProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The strip of department tabs: its 35 px are all the tabs' (a scroll bar would cover half of them), and the wheel
// in either direction moves the tabs sideways. Choosing a tab also brings its neighbours into view.
class TabStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        const int steps = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() - steps / 3); // one notch (120) is 40 px
        event->accept();
    }
};

} // namespace

VLMAllLiveController::VLMAllLiveController(UserSession &session, AppWindows &windows, const QString &jsonStr,
                                           QWidget *parent)
    : QWidget(parent), m_session(session), m_windows(windows)
{
    setUI(jsonStr);
    m_paging = new VLMScrollPaging(
        this, m_table, {[this] { m_page = 1; }, [this] { loadLiveVideo(); }, {}, [this] { loadMoreVideo(); }});
    loadLiveVideo();
}

void VLMAllLiveController::setUI(const QString &jsonStr)
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    const auto &user = m_session.usermodel();
    CatalogSheet::TopBar top = CatalogSheet::addTopBar(this, layout, user ? user->company.title : QString());
    disconnect(top.back, nullptr, this, nullptr);
    connect(top.back, &QPushButton::clicked, this, &VLMAllLiveController::back);
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("全部直播"));

    const QJsonObject page = PZTools::jsonStringToNSDictionary(jsonStr).toObject();
    for (const QJsonValue &entry : page.value(QStringLiteral("data"))[QStringLiteral("topmenu")].toArray())
        if (entry.isObject())
            m_dataSource.append(entry.toObject());

    m_strip = new TabStrip(this);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setFixedHeight(35);
    m_strip->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    auto *content = new QWidget;
    QFont font;
    font.setPixelSize(15);
    int x = 0;
    for (qsizetype i = 0; i < m_dataSource.size(); ++i) {
        auto *item = new VLMTopMenuItem(content);
        item->setDelegate(this);
        item->setIndex(i);
        item->setIsSelect(i == 0);
        const QString title = PZTools::strOrEmpty(m_dataSource.at(i).value(QStringLiteral("title")));
        item->button()->setText(title);
        const int width = int(PZSingleton::sizeWithText(title, font, QSizeF(1000, 100)).width()) + 20;
        item->setGeometry(x, 0, width, 35);
        x += width;
        m_itemArr.append(item);
    }
    content->setGeometry(0, 0, x, 35);
    m_strip->setWidget(content);
    layout->addWidget(m_strip);

    m_table = CatalogSheet::addList(this, layout);
    m_model = new VLMCatalogModel(m_session, this);
    m_delegate =
        CatalogSheet::showCatalog(m_table, m_model, [this](const VLMLiveListCellModel &e) { gotoVideoWith(e); });
    connect(m_delegate, &VLMCatalogItemDelegate::selectVideoWith, this, &VLMAllLiveController::gotoVideoWith);
    connect(m_delegate, &VLMCatalogItemDelegate::moreBtnClickWith, this, &VLMAllLiveController::moreBtnClickWith);
}

QString VLMAllLiveController::selectedDiseaseId() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_dataSource.size())
        return QString(QLatin1String(""));
    return PZTools::strOrEmpty(m_dataSource.at(m_currentIndex).value(QStringLiteral("id")));
}

void VLMAllLiveController::loadLiveVideo()
{
    m_lastGroup.reset();
    m_model->clear();
    const quint64 generation = ++m_generation;
    VLMLiveVideoDataEngine::liveVideoWithDisease_id(
        m_session, selectedDiseaseId(), this,
        [this, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_generation)
                return; // a department the user has left, or a list reloaded since
            if (CatalogSheet::finishLoad(this, m_paging, reply, error)) {
                const QList<VLMLiveVideoModel> rows = VLMCatalogRules::rowsFromReply(reply);
                m_lastGroup = VLMCatalogRules::historyGroup(rows);
                m_model->appendRows(rows);
            }
            emit loaded();
        });
}

void VLMAllLiveController::loadMoreVideo()
{
    if (!m_lastGroup) {
        HNQProgressHUD::dismiss();
        m_paging->loadFinished();
        return;
    }
    ++m_page;
    const quint64 generation = m_generation;
    VLMLiveVideoDataEngine::morevideoWithDisease_id(
        m_session, selectedDiseaseId(), m_lastGroup->_id, m_page, this,
        [this, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_generation)
                return;
            if (CatalogSheet::finishLoad(this, m_paging, reply, error))
                m_model->appendRows(VLMCatalogRules::rowsFromReply(reply));
            emit loaded();
        });
}

void VLMAllLiveController::selectMenuWithIndex(qint64 index)
{
    if (index == m_currentIndex || index < 0 || index >= m_itemArr.size())
        return;
    m_table->scrollToTop();
    m_page = 1;
    m_currentIndex = index;
    for (qsizetype i = 0; i < m_itemArr.size(); ++i)
        m_itemArr.at(i)->setIsSelect(i == index);
    m_model->clear();
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    loadLiveVideo();
    scrollWithIndex(index);
}

void VLMAllLiveController::scrollWithIndex(qint64 index)
{
    if (const auto x = VLMCatalogRules::stripOffset(index, m_itemArr.size()))
        m_strip->horizontalScrollBar()->setValue(*x);
}

void VLMAllLiveController::gotoVideoWith(const VLMLiveListCellModel &entry)
{
    m_windows.launchLiveWithLive(entry, this);
}

void VLMAllLiveController::moreBtnClickWith(const VLMLiveVideoModel &row)
{
    auto *more = new VLMMoreViewController(m_session, m_windows, row.group, selectedDiseaseId());
    CatalogSheet::present(m_session, more, this);
}

void VLMAllLiveController::back()
{
    close();
}
