// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMMyCreatLiveController.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMCatalogRules.h"
#include "catalog/company/VLMCompanyDataEngine.h"
#include "catalog/company/VLMScrollPaging.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "catalog/widgets/VLMRowListView.h"
#include "core/session/AppWindows.h"
#include "core/ui/HNQProgressHUD.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A created live is drawn as a one-column catalog row: cover, title, start time and kind tag, 90 points high.
QList<VLMLiveVideoModel> asRows(const QList<VLMLiveListCellModel> &entries)
{
    QList<VLMLiveVideoModel> rows;
    rows.reserve(entries.size());
    for (const VLMLiveListCellModel &entry : entries)
        rows.append(VLMLiveVideoModel{QStringLiteral("LayoutColOne"), {}, {entry}});
    return rows;
}

} // namespace

VLMMyCreatLiveController::VLMMyCreatLiveController(UserSession &session, AppWindows &windows, QWidget *parent)
    : QWidget(parent), m_session(session), m_windows(windows)
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    CatalogSheet::TopBar top = CatalogSheet::addTopBar(this, layout, QStringLiteral("我创建的直播"));
    disconnect(top.back, nullptr, this, nullptr);
    connect(top.back, &QPushButton::clicked, this, &VLMMyCreatLiveController::back);

    auto *tabs = new QWidget(this);
    tabs->setFixedHeight(40);
    tabs->setStyleSheet(QStringLiteral("QPushButton { background: rgb(244, 244, 244); border: none; }"));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    m_left = new QPushButton(QStringLiteral("未结束"), tabs);
    m_right = new QPushButton(QStringLiteral("已结束"), tabs);
    for (QPushButton *button : {m_left, m_right}) {
        button->setFixedHeight(38);
        tabRow->addWidget(button);
    }
    m_line = new QWidget(tabs);
    m_line->setAutoFillBackground(true);
    m_line->setPalette(QPalette(VLMCatalogRules::kBrandColour));
    m_line->setGeometry(0, 38, 175, 2);
    layout->addWidget(tabs);
    connect(m_left, &QPushButton::clicked, this, &VLMMyCreatLiveController::leftBtnClick);
    connect(m_right, &QPushButton::clicked, this, &VLMMyCreatLiveController::rightBtnClick);

    m_table = CatalogSheet::addList(this, layout);
    m_model = new VLMCatalogModel(m_session, this);
    CatalogSheet::showCatalog(m_table, m_model, [this](const VLMLiveListCellModel &entry) {
        qInfo("==========%s", qPrintable(entry._id));
        m_windows.launchLiveWithLive(entry, this);
    });

    m_paging = new VLMScrollPaging(this, m_table,
                                   {[this] {
                                        qInfo("到顶部了");
                                        m_lastId = QStringLiteral("0");
                                        ++m_generation;
                                        setEntries({});
                                    },
                                    [this] { loadData(); },
                                    [this] {
                                        // An empty list has no last live to page after.
                                        if (m_dataSource.isEmpty())
                                            return false;
                                        qInfo("到底部了");
                                        m_lastId = m_dataSource.last()._id;
                                        return true;
                                    },
                                    [this] { loadData(); }});
    selectTab(1);
    loadData();
}

void VLMMyCreatLiveController::selectTab(qint64 index)
{
    m_currentIndex = index;
    const QString brand = VLMCatalogRules::kBrandColour.name();
    m_left->setStyleSheet(QStringLiteral("color: %1;").arg(index == 1 ? brand : QStringLiteral("black")));
    m_right->setStyleSheet(QStringLiteral("color: %1;").arg(index == 2 ? brand : QStringLiteral("black")));
    m_line->move(index == 1 ? 0 : 175, m_line->y());
}

void VLMMyCreatLiveController::switchTo(qint64 index)
{
    if (m_currentIndex == index)
        return;
    selectTab(index);
    m_lastId = QStringLiteral("0");
    m_type = index;
    ++m_generation;
    setEntries({});
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    loadData();
}

void VLMMyCreatLiveController::leftBtnClick()
{
    switchTo(1);
}

void VLMMyCreatLiveController::rightBtnClick()
{
    switchTo(2);
}

void VLMMyCreatLiveController::setEntries(const QList<VLMLiveListCellModel> &entries)
{
    m_dataSource = entries;
    m_model->setRows(asRows(entries));
}

void VLMMyCreatLiveController::loadData()
{
    const quint64 generation = m_generation;
    const QString asked = m_lastId;
    VLMCompanyDataEngine::getMyCreatLiveWith(
        quint64(m_type), VLMCompanyDataEngine::lastIdNumber(m_lastId), this,
        [this, generation, asked](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_generation)
                return; // the other tab, or a list emptied since
            if (CatalogSheet::finishLoad(this, m_paging, reply, error)) {
                const QList<VLMLiveListCellModel> entries = VLMLiveListRules::entriesFromReply(reply);
                if (asked == QLatin1String("0")) {
                    setEntries(entries);
                } else {
                    m_dataSource.append(entries);
                    m_model->appendRows(asRows(entries));
                }
            }
            emit loaded();
        });
}

void VLMMyCreatLiveController::back()
{
    close();
}
