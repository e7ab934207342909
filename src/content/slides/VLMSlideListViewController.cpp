// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMSlideListViewController.h"

#include "content/materials/VLMSlideListDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/ImageView.h"
#include "core/ui/Sheet.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kRowHeight = 54;
constexpr int kTopHeight = 36;
constexpr int kUploadHeight = 44;
constexpr int kLibraryHeight = 36;

QString errorText(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    return error ? NQBaseDataEngine::messageForError(reply, *error) : QString();
}

void alertSheet(QWidget *on, const QString &text)
{
    PZSingleton::showAlertWithContent(text, on ? on->window() : nullptr);
}

} // namespace

// ---- row ------------------------------------------------------------------------------------------------------------

VLMSlideListTableCellView::VLMSlideListTableCellView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_actionButton = new QPushButton(this);
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    row->addWidget(m_titleLabel, 1);
    row->addWidget(m_actionButton);
    connect(m_actionButton, &QPushButton::clicked, this, [this] { emit actionClicked(m_model); });
}

void VLMSlideListTableCellView::setModel(const FileFolderModel &model)
{
    m_model = model;
    m_titleLabel->setText(model.name);
    m_actionButton->setFixedWidth(model.showActionButton == 1 ? 60 : 0);
    m_actionButton->setVisible(model.showActionButton == 1);
    const bool converting = model.isConverting();
    m_actionButton->setText(converting ? QStringLiteral("上传中") : QStringLiteral("开始演讲"));
    m_actionButton->setEnabled(!converting);
    // A deck still converting shows the disabled look, grey.
    ButtonStyle::filled(m_actionButton, QColor(0, 148, 140));
}

void VLMSlideListTableCellView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return QWidget::mouseReleaseEvent(event);
    auto *menu = new QMenu(QStringLiteral("Contextual Menu"), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("删除"), this, [this] { emit deleteRequested(m_model); });
    menu->popup(event->globalPosition().toPoint());
}

// ---- panel ----------------------------------------------------------------------------------------------------------

VLMSlideListViewController::VLMSlideListViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMSlideListViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    m_topView = new QWidget(this);
    m_topView->setObjectName(QStringLiteral("topView"));
    m_topView->setAttribute(Qt::WA_StyledBackground);
    m_topView->setStyleSheet(QStringLiteral("#topView { background: rgb(215,216,220); }"));
    auto *top = new QHBoxLayout(m_topView);
    top->setContentsMargins(8, 0, 4, 0);
    m_topLabel = new QLabel(QStringLiteral("资料列表(0)[右键可删除]"), m_topView);
    m_topLabel->setObjectName(QStringLiteral("topLabel"));
    m_refreshBtn = new QPushButton(m_topView);
    m_refreshBtn->setObjectName(QStringLiteral("updateListBtn"));
    m_refreshBtn->setFixedSize(28, 28);
    ButtonStyle::picture(m_refreshBtn, QStringLiteral("refresh"), QStringLiteral("刷新资料列表"), QSize(20, 20));
    connect(m_refreshBtn, &QPushButton::clicked, this, &VLMSlideListViewController::updateListBtnClick);
    top->addWidget(m_topLabel, 1);
    top->addWidget(m_refreshBtn);

    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFrameShape(QFrame::NoFrame);

    m_uploadView = new VLMDraggingFilesView(this);
    m_uploadView->setDelegate(this);
    m_uploadView->setAttribute(Qt::WA_StyledBackground);
    m_uploadView->setStyleSheet(QStringLiteral("#uploadBtnBgView { background: rgb(0,148,140); }"));
    m_uploadBtnLabel = new QLabel(QStringLiteral("上传资料"), m_uploadView);
    m_uploadBtnLabel->setObjectName(QStringLiteral("uploadBtnLabel"));
    m_uploadBtnLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_uploadBtnLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_uoloadBtnImage = new ImageView(QStringLiteral("upload"), m_uploadBtnLabel);
    m_uoloadBtnImage->setObjectName(QStringLiteral("uoloadBtnImage"));
    m_progesView = new QWidget(m_uploadView);
    m_progesView->setObjectName(QStringLiteral("progesView"));
    m_progesView->setAttribute(Qt::WA_StyledBackground);
    m_progesView->setStyleSheet(QStringLiteral("#progesView { background: rgba(50,50,50,230); }"));
    m_progressBar = new QWidget(m_progesView);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setAttribute(Qt::WA_StyledBackground);
    m_progressBar->setStyleSheet(QStringLiteral("#progressBar { background: rgb(0,148,140); }"));
    m_progressLabel = new QLabel(m_progesView);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_progressLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_progesView->hide();

    m_dataWarahouseBtn = new QPushButton(QStringLiteral("资料库"), this);
    m_dataWarahouseBtn->setObjectName(QStringLiteral("dataWarahouseBtn"));
    ButtonStyle::filled(m_dataWarahouseBtn, QColor(158, 216, 57), Qt::white, 0);
    connect(m_dataWarahouseBtn, &QPushButton::clicked, this, &VLMSlideListViewController::dataWarahouseBtnClick);

    m_checkFileStatusTimer.setInterval(2000);
    connect(&m_checkFileStatusTimer, &QTimer::timeout, this, &VLMSlideListViewController::checkFileStatus);
    resize(250, 400);
}

VLMSlideListViewController::~VLMSlideListViewController()
{
    deallocSatatusTimer();
}

void VLMSlideListViewController::setLiveID(const QString &liveID)
{
    m_liveID = liveID;
    if (!liveID.isEmpty())
        getFileFolderData();
}

void VLMSlideListViewController::setLayout(RoomLayout layout)
{
    m_layout = layout;
    if (!m_dataAry.isEmpty())
        updataActionBtnStatus();
}

bool VLMSlideListViewController::checkIfNeedShowActionButton() const
{
    if (m_layout == RoomLayout::Slides)
        return false;
    if (m_live && m_live->selfIsHost())
        return true;
    // The live's detail holds the speaker changes the room made since the panel was made.
    if (!LiveContext::isSpeakerIn(m_live && m_live->liveInfo() ? *m_live->liveInfo() : m_liveInfo, m_selfUser.user_id))
        return false;
    const auto member = m_room->getOnlineUserModelWithID(m_selfUser.user_id);
    return member && member->interactStatus == VLMOnlineUserModel::OnStage;
}

void VLMSlideListViewController::updataActionBtnStatus()
{
    const int show = checkIfNeedShowActionButton() ? 1 : 0;
    for (FileFolderModel &deck : m_dataAry)
        deck.showActionButton = show;
    reloadTable();
}

void VLMSlideListViewController::reloadTable()
{
    m_tableView->clear();
    for (int row = 0; row < m_dataAry.size(); ++row) {
        m_dataAry[row].cellIndex = row;
        auto *item = new QListWidgetItem(m_tableView);
        item->setSizeHint(QSize(0, kRowHeight));
        auto *cell = new VLMSlideListTableCellView;
        cell->setModel(m_dataAry.at(row));
        connect(cell, &VLMSlideListTableCellView::actionClicked, this,
                &VLMSlideListViewController::cellViewActionButtonClickWithMode);
        connect(cell, &VLMSlideListTableCellView::deleteRequested, this,
                &VLMSlideListViewController::cellViewDeleteWithModel);
        m_tableView->setItemWidget(item, cell);
    }
}

VLMSlideListTableCellView *VLMSlideListViewController::cellAt(int row) const
{
    return qobject_cast<VLMSlideListTableCellView *>(m_tableView->itemWidget(m_tableView->item(row)));
}

void VLMSlideListViewController::getFileFolderData()
{
    if (m_ishowLoadMask)
        HNQProgressHUD::showMessage(QString(), this);
    m_listRequest = VLMSlideListDataEngine::getFileFolderWithControl(
        this, m_liveID, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (std::exchange(m_ishowLoadMask, false))
                HNQProgressHUD::dismiss();
            if (error) {
                alertSheet(this, errorText(reply, error));
                return;
            }
            m_dataAry.clear();
            for (const QJsonValue &entry : reply.value(QLatin1String("data")).toArray())
                if (const auto deck =
                        entry.isObject() ? JsonModel::fromJson<FileFolderModel>(entry.toObject()) : std::nullopt)
                    m_dataAry.append(*deck);
            m_topLabel->setText(QStringLiteral("资料列表(%1)[右键可删除]").arg(m_dataAry.size()));
            if (!m_dataAry.isEmpty())
                updataActionBtnStatus();
            else
                reloadTable();
        });
}

void VLMSlideListViewController::updateListBtnClick()
{
    m_ishowLoadMask = true;
    getFileFolderData();
}

void VLMSlideListViewController::cellViewActionButtonClickWithMode(const FileFolderModel &deck)
{
    // A presentation the room cannot hear of is not started.
    if (m_room->refuseWhileRejoining())
        return;
    m_actionRequest = VLMSlideListDataEngine::fileFolderReleaseWithControl(
        this, m_liveID, deck._id, [this, deck](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                // Nothing starts; the user learns why.
                alertSheet(this, errorText(reply, error));
                return;
            }
            m_room->setCurrentSpeakID(m_selfUser.user_id);
            m_room->socketSendPsuhLayout(
                QStringLiteral("ppt"),
                QJsonObject{{QStringLiteral("folder_id"), deck._id}, {QStringLiteral("speak_id"), m_selfUser.user_id}});
        });
}

void VLMSlideListViewController::cellViewDeleteWithModel(const FileFolderModel &deck)
{
    AlertSheet sheet;
    sheet.title = QStringLiteral("提示");
    sheet.message = QStringLiteral("提示");
    sheet.informative = QStringLiteral("确定删除文件:%1").arg(deck.name);
    sheet.buttons = {QStringLiteral("确定"), QStringLiteral("取消")};
    sheet.cancelButton = 1;
    QPointer<VLMSlideListViewController> self(this);
    auto answered = [self, deck](int button) {
        if (!self || button != 0)
            return;
        self->m_actionRequest = VLMSlideListDataEngine::deleteFileWithControl(
            self, self->m_liveID, deck._id, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
                if (!self)
                    return;
                if (error) {
                    alertSheet(self, errorText(reply, error));
                    return;
                }
                HNQProgressHUD::showSuccess(QStringLiteral("删除成功"), self);
                self->getFileFolderData();
            });
    };
    if (AlertPresenter *presenter = PZSingleton::getInstance()->alertPresenter())
        presenter->present(sheet, window(), answered);
    else
        Sheet::present(sheet, this, answered);
}

// ---- upload ---------------------------------------------------------------------------------------------------------

bool VLMSlideListViewController::uploadAllowed() const
{
    const QString allow = m_live && m_live->liveInfo() ? m_live->liveInfo()->setupview.is_allow_upload
                                                       : m_liveInfo.setupview.is_allow_upload;
    if (allow == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许上传资料"));
        return false;
    }
    return true;
}

bool VLMSlideListViewController::isUploading() const
{
    return m_uploadBtnLabel->isHidden();
}

void VLMSlideListViewController::uploadFileBtnClick()
{
    if (!uploadAllowed() || isUploading())
        return;
    auto *dialog = new QFileDialog(window(), QStringLiteral("上传资料"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<VLMSlideListViewController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &path) {
        if (self && !path.isEmpty())
            self->fileUploadWithFilePath(path);
    });
    dialog->open();
}

void VLMSlideListViewController::dragViewDragDropFromFiles(const QStringList &paths)
{
    if (!uploadAllowed())
        return;
    if (paths.size() > 1) {
        PZSingleton::showAlertWithContent(QStringLiteral("一次只能上传一个文件"));
        return;
    }
    if (paths.size() == 1)
        fileUploadWithFilePath(paths.first());
}

void VLMSlideListViewController::fileUploadWithFilePath(const QString &path)
{
    if (isUploading()) {
        PZSingleton::showAlertWithContent(QStringLiteral("有文件正在上传，请稍后再试"));
        return;
    }
    // Only a readable file can be sent: a folder is refused like a path without an extension.
    if (!QFileInfo(path).isFile()) {
        PZSingleton::showAlertWithContent(QStringLiteral("不支持的文件类型"));
        return;
    }
    QPointer<VLMSlideListViewController> self(this);
    m_uploadRequest = VLMSlideListDataEngine::uploadSlideWithControl(
        this, m_liveID, path,
        [self](qint64 done, qint64 total) {
            if (self && total > 0)
                self->updateUploadProgressUI(double(done) / double(total));
        },
        [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            if (error) {
                PZSingleton::showAlertWithContent(errorText(reply, error));
                self->setIdle();
                return;
            }
            const QJsonObject data = reply.value(QLatin1String("data")).toObject();
            if (data.value(QLatin1String("print_status")).toString() == QLatin1String("finished")) {
                self->setIdle();
                self->getFileFolderData();
                return;
            }
            self->deallocSatatusTimer();
            self->m_tempSha1 = data.value(QLatin1String("sha1val")).toVariant().toString();
            self->m_tempPid = data.value(QLatin1String("id")).toVariant().toString();
            ++self->m_pollGeneration;
            self->m_checkFileStatusTimer.start();
            self->checkFileStatus();
        });
    if (!m_uploadRequest)
        PZSingleton::showAlertWithContent(QStringLiteral("不支持的文件类型"));
}

void VLMSlideListViewController::showProgress(const QString &text, int bar, bool overlayShown)
{
    if (overlayShown) {
        m_uploadBtnLabel->hide();
        m_progesView->show();
        m_progesView->raise();
    }
    m_progressLabel->setText(text);
    m_progressLeading = bar;
    m_progressBar->setGeometry(0, 0, std::clamp(bar, 0, width()), m_progesView->height());
}

void VLMSlideListViewController::updateUploadProgressUI(double fraction)
{
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    showProgress(QString::asprintf("%.0f %%", f * 100.0), static_cast<int>(width() * f), true);
}

void VLMSlideListViewController::setIdle()
{
    m_progesView->hide();
    m_uploadBtnLabel->show();
}

void VLMSlideListViewController::deallocSatatusTimer()
{
    m_checkFileStatusTimer.stop();
    ++m_pollGeneration;
}

void VLMSlideListViewController::checkFileStatus()
{
    const quint64 generation = m_pollGeneration;
    QPointer<VLMSlideListViewController> self(this);
    m_polls.removeIf([](const std::shared_ptr<NQBaseDataEngine> &p) { return !p; });
    m_polls.append(VLMSlideListDataEngine::chckFileStutasWithControl(
        this, m_liveID, m_tempPid, m_tempSha1,
        [self, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            // Replies after the polling ended, or of an earlier upload, are dropped.
            if (!self || generation != self->m_pollGeneration || !self->isPolling())
                return;
            self->pollReply(reply, error);
        }));
    if (m_polls.size() > 8)
        m_polls.removeFirst();
}

int VLMSlideListViewController::printingBar(int width, const QJsonValue &current, const QJsonValue &total)
{
    const double c = current.toVariant().toString().toDouble();
    const double t = total.toVariant().toString().toDouble();
    if (!(t > 0) || !std::isfinite(t) || !std::isfinite(c))
        return 0;
    return static_cast<int>(width * std::clamp(c / t, 0.0, 1.0));
}

void VLMSlideListViewController::pollReply(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    if (error) {
        setIdle();
        const QString message = data.value(QLatin1String("error_msg")).toString();
        PZSingleton::showAlertWithContent(message.isEmpty() ? errorText(reply, error) : message);
        deallocSatatusTimer();
        getFileFolderData();
        return;
    }
    const QString status = data.value(QLatin1String("status")).toString();
    if (status == QLatin1String("finished")) {
        deallocSatatusTimer();
        setIdle();
        getFileFolderData();
    } else if (status == QLatin1String("queuing")) {
        showProgress(QStringLiteral("正在队列"), 0, true);
    } else if (status == QLatin1String("printing")) {
        const QJsonValue current = data.value(QLatin1String("current_page"));
        const QJsonValue total = data.value(QLatin1String("total_page"));
        showProgress(QStringLiteral("正在打印:%1/%2").arg(current.toVariant().toString(), total.toVariant().toString()),
                     printingBar(width(), current, total), true);
    } else if (status == QLatin1String("finishing")) {
        showProgress(QStringLiteral("正在cdn缓存，即将完成"), 0, false);
    }
}

// ---- library --------------------------------------------------------------------------------------------------------

void VLMSlideListViewController::dataWarahouseBtnClick()
{
    if (!uploadAllowed())
        return;
    if (m_library) {
        m_library->raise();
        return;
    }
    m_library = new VLMDataHouseViewController(window());
    m_library->setDelegate(this);
    m_library->setLiveID(m_liveInfo.video._id.isEmpty() ? m_liveID : m_liveInfo.video._id);
    m_library->show();
    m_library->loadDiseaseList();
}

void VLMSlideListViewController::selectDataSuccess()
{
    getFileFolderData();
}

// ---- layout ---------------------------------------------------------------------------------------------------------

void VLMSlideListViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void VLMSlideListViewController::layoutViews()
{
    const int w = width();
    const int h = height();
    m_topView->setGeometry(0, 0, w, kTopHeight);
    const int uploadTop = std::max(kTopHeight, h - kLibraryHeight - kUploadHeight);
    m_tableView->setGeometry(0, kTopHeight, w, uploadTop - kTopHeight);
    m_uploadView->setGeometry(0, uploadTop, w, kUploadHeight);
    // The upload picture and its title, centred together.
    constexpr int kUploadImage = 22;
    constexpr int kUploadGap = 6;
    const int titleWidth = m_uploadBtnLabel->fontMetrics().horizontalAdvance(m_uploadBtnLabel->text());
    const int uploadLeft = std::max(0, (w - kUploadImage - kUploadGap - titleWidth) / 2);
    m_uploadBtnLabel->setGeometry(0, 0, w, kUploadHeight);
    m_uploadBtnLabel->setContentsMargins(uploadLeft + kUploadImage + kUploadGap, 0, 0, 0);
    m_uoloadBtnImage->setGeometry(uploadLeft, (kUploadHeight - kUploadImage) / 2, kUploadImage, kUploadImage);
    m_progesView->setGeometry(0, 0, w, kUploadHeight);
    m_progressLabel->setGeometry(0, 0, w, kUploadHeight);
    m_progressBar->setGeometry(0, 0, std::clamp(m_progressLeading, 0, w), kUploadHeight);
    m_progressLabel->raise();
    m_dataWarahouseBtn->setGeometry(0, uploadTop + kUploadHeight, w, kLibraryHeight);
}
