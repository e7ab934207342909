// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMMoreViewController.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMCatalogItemDelegate.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMCatalogRules.h"
#include "catalog/company/VLMScrollPaging.h"
#include "catalog/widgets/VLMRowListView.h"
#include "core/api/VLMLiveVideoDataEngine.h"
#include "core/session/AppWindows.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"

#include <QVBoxLayout>

VLMMoreViewController::VLMMoreViewController(UserSession &session, AppWindows &windows, const VLMGroupModel &group,
                                             const QString &diseaseId, QWidget *parent)
    : QWidget(parent), m_session(session), m_windows(windows), m_group(group), m_diseaseId(diseaseId)
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    CatalogSheet::addTopBar(this, layout, m_group.title);
    m_table = CatalogSheet::addList(this, layout);
    m_model = new VLMCatalogModel(m_session, this);
    m_delegate =
        CatalogSheet::showCatalog(m_table, m_model, [this](const VLMLiveListCellModel &e) { selectVideoWith(e); });
    // Picture and two-column rows only: a heading's button does nothing on this sheet.
    connect(m_delegate, &VLMCatalogItemDelegate::selectVideoWith, this, &VLMMoreViewController::selectVideoWith);

    m_paging = new VLMScrollPaging(this, m_table,
                                   {[this] {
                                        m_page = 1;
                                        ++m_generation;
                                        m_model->clear();
                                    },
                                    [this] { loadData(); },
                                    [this] {
                                        ++m_page;
                                        return true;
                                    },
                                    [this] { loadData(); }});
    loadData();
}

void VLMMoreViewController::loadData()
{
    const quint64 generation = m_generation;
    VLMLiveVideoDataEngine::morevideoWithDisease_id(
        m_session, m_diseaseId, m_group._id, m_page, this,
        [this, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_generation)
                return;
            if (CatalogSheet::finishLoad(this, m_paging, reply, error))
                m_model->appendRows(VLMCatalogRules::rowsFromReply(reply));
            emit loaded();
        });
}

void VLMMoreViewController::selectVideoWith(const VLMLiveListCellModel &entry)
{
    m_windows.launchLiveWithLive(entry, this);
}
