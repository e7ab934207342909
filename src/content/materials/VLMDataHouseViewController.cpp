// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/materials/VLMDataHouseViewController.h"

#include "content/materials/VLMSlideListDataEngine.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/ImageCatalogue.h"
#include "core/ui/ImageView.h"
#include "core/web/VLMJSManager.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLibrary, "velmora.library")

VLMDataHouseViewControllerDelegate::~VLMDataHouseViewControllerDelegate() = default;
VLMFolderViewControllerDelegate::~VLMFolderViewControllerDelegate() = default;

namespace {

QString errorText(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    return error ? NQBaseDataEngine::messageForError(reply, *error) : QString();
}

} // namespace

// ---- shared entry list --------------------------------------------------------------------------------------------

LibraryListDialog::LibraryListDialog(QWidget *parent) : QDialog(parent)
{
    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setIconSize(QSize(28, 28));
    m_tableView->setStyleSheet(QStringLiteral("QListWidget::item { height: 70px; border-bottom: 1px solid "
                                              "rgb(201,201,201); }"));
    connect(m_tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { clickRow(m_tableView->row(item)); });
}

void LibraryListDialog::showEntries(const QJsonObject &reply)
{
    m_dataSource.clear();
    for (const QJsonValue &entry : reply.value(QLatin1String("data")).toArray()) {
        auto model = entry.isObject() ? JsonModel::fromJson<VLMFileModel>(entry.toObject()) : std::nullopt;
        if (model && !m_selectData.contains(model->_id))
            m_dataSource.append(*model);
    }
    m_tableView->clear();
    for (int row = 0; row < m_dataSource.size(); ++row) {
        new QListWidgetItem(m_tableView);
        redrawRow(row);
    }
}

void LibraryListDialog::redrawRow(int row)
{
    QListWidgetItem *item = m_tableView->item(row);
    if (!item || row >= m_dataSource.size())
        return;
    const VLMFileModel &entry = m_dataSource.at(row);
    item->setText(entry.name);
    item->setIcon(
        ImageCatalogue::icon(entry.isFolder() ? QStringLiteral("icon_file_dir") : QStringLiteral("icon_file")));
    item->setSizeHint(QSize(0, 70));
    // The tick at the row's right end, over the row; clicks pass through to the row.
    auto *tickRow = m_tableView->itemWidget(item);
    if (!tickRow) {
        tickRow = new QWidget;
        tickRow->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *line = new QHBoxLayout(tickRow);
        line->setContentsMargins(0, 0, 16, 0);
        line->addStretch(1);
        auto *tick = new ImageView(QStringLiteral("icon_select"), tickRow);
        tick->setObjectName(QStringLiteral("tick"));
        tick->setFixedSize(22, 22);
        line->addWidget(tick);
        m_tableView->setItemWidget(item, tickRow);
    }
    tickRow->findChild<ImageView *>(QStringLiteral("tick"))->setVisible(entry.isSelect == 1);
}

void LibraryListDialog::clickRow(int row)
{
    if (row < 0 || row >= m_dataSource.size())
        return;
    VLMFileModel &entry = m_dataSource[row];
    if (entry.isFile()) {
        if (entry.isSelect == 1) {
            entry.isSelect = 2;
            m_selectID.removeOne(entry._id);
        } else {
            entry.isSelect = 1;
            m_selectID.append(entry._id);
        }
        redrawRow(row);
    } else if (entry.isFolder()) {
        auto *sheet = new VLMFolderViewController(entry, m_selectData, this, this);
        sheet->open();
    }
    m_tableView->clearSelection();
}

void LibraryListDialog::selectFileWithIDs(const QStringList &ids)
{
    m_selectID.append(ids);
}

// ---- folder sheet -------------------------------------------------------------------------------------------------

VLMFolderViewController::VLMFolderViewController(const VLMFileModel &folder, const QStringList &selectData,
                                                 VLMFolderViewControllerDelegate *delegate, QWidget *parent)
    : LibraryListDialog(parent), m_file(folder), m_delegate(delegate)
{
    setObjectName(QStringLiteral("VLMFolderViewController"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    m_selectData = selectData;
    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("topBarView"));
    topBar->setStyleSheet(QStringLiteral("#topBarView { background: rgb(0,148,140); } QPushButton, QLabel "
                                         "{ color: white; }"));
    auto *bar = new QHBoxLayout(topBar);
    auto *backBtn = new QPushButton(QStringLiteral("返回"), topBar);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    backBtn->setFlat(true);
    connect(backBtn, &QPushButton::clicked, this, &VLMFolderViewController::backBtnClick);
    bar->addWidget(backBtn);
    bar->addWidget(new QLabel(folder.name, topBar), 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(topBar);
    column->addWidget(m_tableView, 1);
    resize(480, 420);

    m_request = VLMSlideListDataEngine::getFileListWithControl(
        this, folder._id, std::nullopt, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                HNQProgressHUD::showError(errorText(reply, error), this);
                return;
            }
            HNQProgressHUD::dismiss();
            showEntries(reply);
        });
}

void VLMFolderViewController::backBtnClick()
{
    if (m_delegate)
        m_delegate->selectFileWithIDs(m_selectID);
    m_delegate = nullptr;
    close();
}

// ---- library ------------------------------------------------------------------------------------------------------

VLMDataHouseViewController::VLMDataHouseViewController(QWidget *parent) : LibraryListDialog(parent)
{
    setObjectName(QStringLiteral("VLMDataHouseViewController"));
    setWindowTitle(QStringLiteral("资料库"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFixedHeight(35);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commitBtn = new QPushButton(QStringLiteral("确定"), this);
    m_commitBtn->setObjectName(QStringLiteral("commitBtn"));
    m_commitBtn->setMinimumSize(120, 32);
    ButtonStyle::filled(m_commitBtn, QColor(0, 140, 145));
    connect(m_commitBtn, &QPushButton::clicked, this, &VLMDataHouseViewController::commitBtnClick);
    // The application's quit notice (sent once quitting is certain) closes the library with its folder sheets.
    connect(VLMJSManager::shareManager(), &VLMJSManager::exitVelmora, this, &VLMDataHouseViewController::back);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->addWidget(m_scrollView);
    column->addWidget(m_tableView, 1);
    column->addWidget(m_commitBtn, 0, Qt::AlignHCenter);
    resize(520, 480);
}

void VLMDataHouseViewController::loadDiseaseList()
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    m_request = VLMSlideListDataEngine::getDiseaseListWithControl(
        this, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                HNQProgressHUD::showError(errorText(reply, error), this);
                return;
            }
            m_diseaseArr = reply.value(QLatin1String("data")).toArray();
            m_currentIndex = 0;
            createTopMenuItem();
            // Without departments there is nothing to list.
            if (m_diseaseArr.isEmpty()) {
                HNQProgressHUD::dismiss();
                return;
            }
            loadHasSelectData();
        });
}

void VLMDataHouseViewController::createTopMenuItem()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("contentView"));
    QFont font = strip->font();
    font.setPointSize(13);
    const QFontMetrics metrics(font);
    m_itemArr.clear();
    int x = 0;
    for (int i = 0; i < m_diseaseArr.size(); ++i) {
        const QString title = m_diseaseArr.at(i).toObject().value(QLatin1String("title")).toString();
        auto *tab = new QToolButton(strip);
        tab->setText(title);
        tab->setFont(font);
        tab->setCheckable(true);
        tab->setChecked(i == 0);
        tab->setAutoRaise(true);
        const int w = metrics.boundingRect(QRect(0, 0, 1000, 100), 0, title).width() + 20;
        tab->setGeometry(x, 0, w, 35);
        x += w;
        connect(tab, &QToolButton::clicked, this, [this, i] { selectMenuWithIndex(i); });
        m_itemArr.append(tab);
    }
    strip->resize(x, 35);
    m_scrollView->setWidget(strip);
}

void VLMDataHouseViewController::loadHasSelectData()
{
    m_request = VLMSlideListDataEngine::checkFileListWithControl(
        this, m_liveID, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                HNQProgressHUD::showError(errorText(reply, error), this);
                return;
            }
            m_selectData.clear();
            for (const QJsonValue &entry : reply.value(QLatin1String("data")).toArray())
                m_selectData.append(entry.toObject().value(QLatin1String("id")).toVariant().toString());
            loadDataList();
        });
}

void VLMDataHouseViewController::loadDataList()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_diseaseArr.size())
        return;
    const QString disease =
        m_diseaseArr.at(m_currentIndex).toObject().value(QLatin1String("disease_id")).toVariant().toString();
    // A reply for a department left meanwhile is dropped.
    const quint64 generation = ++m_listGeneration;
    m_request = VLMSlideListDataEngine::getFileListWithControl(
        this, QStringLiteral("0"), disease,
        [this, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_listGeneration)
                return;
            if (error) {
                HNQProgressHUD::showError(errorText(reply, error), this);
                return;
            }
            HNQProgressHUD::dismiss();
            showEntries(reply);
        });
}

void VLMDataHouseViewController::selectMenuWithIndex(int index)
{
    if (index < 0 || index >= m_itemArr.size())
        return;
    if (index == m_currentIndex) {
        m_itemArr.at(index)->setChecked(true);
        return;
    }
    m_tableView->scrollToTop();
    m_currentIndex = index;
    for (int i = 0; i < m_itemArr.size(); ++i)
        m_itemArr.at(i)->setChecked(i == index);
    m_dataSource.clear();
    m_tableView->clear();
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    loadDataList();
    scrollWithIndex(index);
}

int VLMDataHouseViewController::scrollOffset(const QList<int> &tabWidths, int index, int viewWidth)
{
    int strip = 0;
    for (int w : tabWidths)
        strip += w;
    if (viewWidth >= strip || index < 0 || index >= tabWidths.size())
        return 0;
    double centre = tabWidths.at(index) / 2.0;
    for (int j = 0; j < index; ++j)
        centre += tabWidths.at(j);
    const double x = centre - viewWidth / 2.0;
    return static_cast<int>(std::clamp(x, 0.0, double(strip - viewWidth)));
}

void VLMDataHouseViewController::scrollWithIndex(int index)
{
    QList<int> widths;
    for (QToolButton *tab : std::as_const(m_itemArr))
        widths.append(tab->width());
    m_scrollView->horizontalScrollBar()->setValue(scrollOffset(widths, index, width()));
}

void VLMDataHouseViewController::commitBtnClick()
{
    // A file chosen again in a reopened folder sheet is sent once.
    QStringList ids;
    for (const QString &id : std::as_const(m_selectID))
        if (!ids.contains(id))
            ids.append(id);
    if (ids.isEmpty()) {
        HNQProgressHUD::showError(QStringLiteral("未选中任何资料"), this);
        return;
    }
    const QString joined = ids.join(QLatin1Char(','));
    qCInfo(lcLibrary).noquote() << QStringLiteral("选中的资料:%1").arg(joined);
    HNQProgressHUD::showMessage(QStringLiteral("提交中"), this);
    m_request = VLMSlideListDataEngine::selectFileWithControl(
        this, m_liveID, joined, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                HNQProgressHUD::showError(reply.value(QLatin1String("error_msg")).toString(), this);
                return;
            }
            HNQProgressHUD::dismiss();
            if (m_delegate)
                m_delegate->selectDataSuccess();
            back();
        });
}

void VLMDataHouseViewController::back()
{
    close();
}
