// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMDiseaseViewController.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMCatalogRules.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/ImageCatalogue.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMarkSide = 18;

// An item: the title in dark grey between thin grey separators; a marked one carries the mark picture, a light
// brand tint and a brand-colour line at its bottom.
QString itemSheet(bool marked)
{
    return QStringLiteral("QPushButton { color: rgb(53,53,53); font-size: 15px; border: none; "
                          "border-right: 1px solid rgb(215,215,215); background: %1; border-bottom: %2; }")
        .arg(marked ? QStringLiteral("rgb(232,245,244)") : QStringLiteral("white"),
             marked ? QStringLiteral("3px solid %1").arg(VLMCatalogRules::kBrandColour.name())
                    : QStringLiteral("1px solid rgb(215,215,215)"));
}

void toggle(VLMDiseaseModel &disease)
{
    disease.isSelect = disease.marked() ? 2 : 1;
}

} // namespace

VLMDiseaseViewController::VLMDiseaseViewController(VLMDiseaseList diseaseArr, const QStringList &totalIDs,
                                                   ResultBlock resultBlock, QWidget *parent)
    : QWidget(parent), m_diseases(std::move(diseaseArr)), m_resultBlock(std::move(resultBlock))
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    CatalogSheet::TopBar top = CatalogSheet::addTopBar(this, layout, QStringLiteral("科室"), QStringLiteral("提交"));
    connect(top.submit, &QPushButton::clicked, this, &VLMDiseaseViewController::submitBtnClick);
    auto *invert = new QPushButton(QStringLiteral("反选"), this);
    invert->setFlat(true);
    ButtonStyle::setTitleColor(invert, VLMCatalogRules::kBrandColour);
    connect(invert, &QPushButton::clicked, this, &VLMDiseaseViewController::reverseChoiceBtnClick);
    layout->addWidget(invert, 0, Qt::AlignRight);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_grid->setFixedSize(350, gridHeight(m_diseases.size()));
    for (qsizetype i = 0; i < m_diseases.size(); ++i) {
        auto *item = new QPushButton(m_grid);
        item->setText(m_diseases.at(i)->title);
        item->setIconSize(QSize(kMarkSide, kMarkSide));
        item->setGeometry(int(i % 2) * 174, int(i / 2) * 50, 174, 50);
        connect(item, &QPushButton::clicked, this, [this, i] { selectItem(i); });
        m_items.append(item);
    }
    scroll->setWidget(m_grid);
    layout->addWidget(scroll, 1);
    dataProcessing(totalIDs);
}

void VLMDiseaseViewController::dataProcessing(const QStringList &totalIDs)
{
    for (const QString &id : totalIDs) {
        for (const auto &disease : m_diseases) {
            if (disease->_id == id) {
                disease->isSelect = 1;
                break;
            }
        }
    }
    reloadGrid();
}

void VLMDiseaseViewController::reloadGrid()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const bool marked = m_diseases.at(i)->marked();
        QPushButton *item = m_items.at(i);
        item->setStyleSheet(itemSheet(marked));
        item->setIcon(marked ? ImageCatalogue::icon(QStringLiteral("keshi_select")) : QIcon());
        item->setProperty("marked", marked);
    }
}

void VLMDiseaseViewController::selectItem(qsizetype index)
{
    if (index < 0 || index >= m_diseases.size())
        return;
    toggle(*m_diseases.at(index));
    reloadGrid();
}

void VLMDiseaseViewController::reverseChoiceBtnClick()
{
    for (const auto &disease : m_diseases)
        toggle(*disease);
    reloadGrid();
}

void VLMDiseaseViewController::submitBtnClick()
{
    QStringList ids;
    QStringList titles;
    for (const auto &disease : m_diseases) {
        if (disease->marked()) {
            ids << disease->_id;
            titles << disease->title;
        }
    }
    if (ids.isEmpty()) {
        PZSingleton::showAlertWithContent(QStringLiteral("请至少选择一个科室"), window());
        return;
    }
    if (m_resultBlock)
        m_resultBlock(ids.join(QLatin1Char(',')), titles.join(QLatin1Char(',')));
    close();
}
