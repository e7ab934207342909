// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The materials panel: the console's list column when the menu item "ppt" is chosen (left 65, top 0, width 250,
// bottom 250 above the console's bottom). Made the first time the item is chosen and kept for the console's life.
// It lists the live's decks with a "开始演讲" button each (shown to the host while the room shows no slides, and to
// a listed speaker while on stage), starts a presentation, deletes decks from a context menu, uploads one file at a
// time (chosen or dropped) and follows the server's conversion, and opens the file library.

#include "content/materials/MaterialsModels.h"
#include "content/materials/VLMDataHouseViewController.h"
#include "content/materials/VLMDraggingFilesView.h"
#include "core/api/NQAPIBaseRequestDataModel.h"
#include "core/models/ReplyModels.h"
#include "signalling/hub/VLMRoomRequests.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ImageView;
class LiveContext;
class NQBaseDataEngine;
class QLabel;
class QListWidget;
class QPushButton;

// One deck's row: its name and its start button.
class VLMSlideListTableCellView : public QWidget {
    Q_OBJECT
public:
    explicit VLMSlideListTableCellView(QWidget *parent = nullptr);
    void setModel(const FileFolderModel &model);
    [[nodiscard]] const FileFolderModel &model() const { return m_model; }
    [[nodiscard]] QLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QPushButton *actionButton() const { return m_actionButton; }

signals:
    void actionClicked(const FileFolderModel &model);
    void deleteRequested(const FileFolderModel &model);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FileFolderModel m_model;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_actionButton = nullptr;
};

class VLMSlideListViewController : public QWidget,
                                   public VLMSlideListReceiver,
                                   public VLMDraggingFilesViewDelegate,
                                   public VLMDataHouseViewControllerDelegate {
    Q_OBJECT
public:
    explicit VLMSlideListViewController(QWidget *parent = nullptr);
    ~VLMSlideListViewController() override;

    // Set once after creation; the live id also loads the deck list.
    void setSelfUserModel(const UserModel &user) { m_selfUser = user; }
    void setLiveInfo(const LiveDetailModel &detail) { m_liveInfo = detail; }
    void setLiveID(const QString &liveID);
    // The console's live, which holds the user's roles and the speaker changes the room made since the panel was
    // made; it outlives the panel.
    void setLive(const LiveContext *live) { m_live = live; }

    // The room the list's presentations start in (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }

    // The room layout, at creation and at every layout change.
    void setLayout(RoomLayout layout);
    [[nodiscard]] RoomLayout layout() const { return m_layout; }

    // Shows or hides the decks' "开始演讲" buttons for whether the user may present now.
    void updataActionBtnStatus() override;

    // ---- deck list ----
    void getFileFolderData();
    void updateListBtnClick();
    void cellViewActionButtonClickWithMode(const FileFolderModel &deck);
    void cellViewDeleteWithModel(const FileFolderModel &deck);
    [[nodiscard]] const QList<FileFolderModel> &dataAry() const { return m_dataAry; }
    [[nodiscard]] VLMSlideListTableCellView *cellAt(int row) const;
    [[nodiscard]] QLabel *topLabel() const { return m_topLabel; }

    // ---- upload ----
    void uploadFileBtnClick() override;
    void dragViewDragDropFromFiles(const QStringList &paths) override;
    void fileUploadWithFilePath(const QString &path);
    void updateUploadProgressUI(double fraction);
    void checkFileStatus();
    void deallocSatatusTimer();
    [[nodiscard]] bool isUploading() const;
    [[nodiscard]] bool isPolling() const { return m_checkFileStatusTimer.isActive(); }
    [[nodiscard]] QWidget *progesView() const { return m_progesView; }
    [[nodiscard]] QLabel *progressLabel() const { return m_progressLabel; }
    // The bar's extent (the progress constraint's constant).
    [[nodiscard]] int progressLeading() const { return m_progressLeading; }
    [[nodiscard]] VLMDraggingFilesView *uploadBtnBgView() const { return m_uploadView; }
    void setPollIntervalMs(int ms) { m_checkFileStatusTimer.setInterval(ms); }
    // The bar's extent for a "printing" reply: none for a total that is absent, not a number or not above 0.
    [[nodiscard]] static int printingBar(int width, const QJsonValue &current, const QJsonValue &total);

    // ---- library ----
    void dataWarahouseBtnClick();
    void selectDataSuccess() override;
    [[nodiscard]] VLMDataHouseViewController *library() const { return m_library; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    [[nodiscard]] bool checkIfNeedShowActionButton() const;
    [[nodiscard]] bool uploadAllowed() const;
    void reloadTable();
    void showProgress(const QString &text, int bar, bool overlayShown);
    void setIdle();
    void pollReply(const QJsonObject &reply, const std::optional<NQAPIError> &error);
    void layoutViews();

    const LiveContext *m_live = nullptr;
    UserModel m_selfUser;
    LiveDetailModel m_liveInfo;
    QString m_liveID;
    RoomLayout m_layout = RoomLayout::Wall;
    QList<FileFolderModel> m_dataAry;
    bool m_ishowLoadMask = false;
    QTimer m_checkFileStatusTimer;
    QString m_tempSha1;
    QString m_tempPid;
    quint64 m_pollGeneration = 0;
    std::shared_ptr<NQBaseDataEngine> m_listRequest;
    std::shared_ptr<NQBaseDataEngine> m_actionRequest;
    std::shared_ptr<NQBaseDataEngine> m_uploadRequest;
    QList<std::shared_ptr<NQBaseDataEngine>> m_polls;

    QWidget *m_topView = nullptr;
    QLabel *m_topLabel = nullptr;
    QPushButton *m_refreshBtn = nullptr;
    QListWidget *m_tableView = nullptr;
    VLMDraggingFilesView *m_uploadView = nullptr;
    QLabel *m_uploadBtnLabel = nullptr;
    ImageView *m_uoloadBtnImage = nullptr;
    QWidget *m_progesView = nullptr;
    QWidget *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    int m_progressLeading = 0;
    QPushButton *m_dataWarahouseBtn = nullptr;
    QPointer<VLMDataHouseViewController> m_library;
};
