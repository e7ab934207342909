// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's side menu: a dark column 65 points wide with the local user's avatar and nickname, the items of
// VLMMenuItems (the online count on "user"), and on the cloud path the network-quality icon whose popover shows the
// connection's statistics. The hub rebuilds the items when the local user's role or stage state changes; every
// rebuild tells the console that the first item was chosen.

#include "console/menu/VLMMenuItems.h"
#include "console/menu/VLMQualityViews.h"

#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/hub/VLMRoomRequests.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QPointer>
#include <QWidget>

class ImageView;
class QLabel;
class QVBoxLayout;

class VLMMenuViewControllerDelegate {
public:
    virtual ~VLMMenuViewControllerDelegate();
    virtual void didSelectedWithModel(const VLMMenuCellModel &model) = 0;
};

// One item: its image over its label; white with a teal label when selected. Its tooltip names the item.
class VLMMenuCellView : public QWidget {
    Q_OBJECT
public:
    explicit VLMMenuCellView(QWidget *parent = nullptr);
    void setModel(const VLMMenuCellModel &model);
    [[nodiscard]] const VLMMenuCellModel &model() const { return m_model; }
    [[nodiscard]] QString shownImageName() const { return m_shownImage; }
    [[nodiscard]] int labelHieght() const { return m_labelHieght; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    VLMMenuCellModel m_model;
    ImageView *m_imageView = nullptr;
    QLabel *m_label = nullptr;
    QString m_shownImage;
    int m_labelHieght = 0;
};

class VLMMenuViewController : public QWidget, public VLMMenuReceiver, public VLMQualityViewDelegate {
    Q_OBJECT
public:
    // The live and the session are the console's and outlive the panel.
    VLMMenuViewController(LiveContext &live, UserSession &session, QWidget *parent = nullptr);

    void setDelegate(VLMMenuViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The room of the console's live this panel asks for its commands (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }
    [[nodiscard]] VLMMenuViewControllerDelegate *delegate() const { return m_delegate; }

    // Fills the avatar and name, builds the items and shows the quality icon on the cloud path.
    void viewDidLoad();
    void updateMenu() override;
    void setOnlineNumber(qint64 count);
    [[nodiscard]] qint64 onlineNumber() const { return m_onlineNumber; }
    // Choosing a row, as a click does.
    void selectRow(int row);
    [[nodiscard]] const QList<VLMMenuCellModel> &dataAry() const { return m_dataAry; }
    [[nodiscard]] VLMMenuCellView *cellView(int row) const;

    // ---- quality ----
    void updataQualityWith(const av::Statistics &statistics);
    // While the connection with the audio/video room is lost the icon shows it, as the tiles' signal icons do,
    // whatever the statistics say.
    void setMediaConnectionLost(bool lost);
    VLMQualityViewController *qualityVC();
    [[nodiscard]] VLMQualityView *quality() const { return m_quality; }
    [[nodiscard]] QWidget *popover() const { return m_popover; }
    void showQualityWith(VLMQualityView *view) override;
    void hiddenQualityWith(VLMQualityView *view) override;

    [[nodiscard]] QLabel *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] QLabel *avatarImageView() const { return m_avatarImageView; }

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    LiveContext &m_live;
    UserSession &m_session;
    void reloadData();
    void tellFirstChosen();
    void showQuality();

    VLMMenuViewControllerDelegate *m_delegate = nullptr;
    qint64 m_onlineNumber = 0;
    QList<VLMMenuCellModel> m_dataAry;
    QList<VLMMenuCellView *> m_cells;
    QLabel *m_avatarImageView = nullptr;
    QLabel *m_nameLabel = nullptr;
    QVBoxLayout *m_tableview = nullptr;
    VLMQualityView *m_quality = nullptr;
    QPointer<VLMQualityViewController> m_qualityVC;
    QPointer<QWidget> m_popover;
    uint m_rtt = 0; // of the last statistics
    bool m_mediaConnectionLost = false;
};
