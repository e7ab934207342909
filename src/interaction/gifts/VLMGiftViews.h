// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gift panel and the gift banner over the live console, and (from its own header) the tip panel.

#include "interaction/gifts/VLMAnimationArrModel.h"
#include "interaction/gifts/VLMGiftModel.h"
#include "interaction/tips/VLMDaShangViewController.h"

#include "core/api/NQBaseDataEngine.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QWidget>

class LiveContext;
class QLabel;
class QListView;
class QPushButton;
class UserSession;
class VLMGiftListModel;
class VLMGiftPayments;

// The gift panel: made by the console on first use, laid over the whole console view, hidden until the bottom
// bar's gift button shows it. A dark strip at the bottom holds the live's gifts (loaded once; at most
// VLMGiftRules::kMaxGifts, with sane prices) in one scrolling row of tiles, the "赠送" button and the balance
// "剩余%@". A click above the strip hides the panel. It shows the balance of the session's user and the gifts of
// the console's live (`live`, the context of the console it lies on: the panel goes with that console). A gift is
// paid by `payments`, which outlives the console, so that a payment answered after the console has gone is settled
// and told all the same.
class VLMGiftView : public QWidget {
    Q_OBJECT
public:
    VLMGiftView(UserSession &session, const LiveContext &live, VLMGiftPayments &payments, QWidget *parent = nullptr);

    // The room the sent gifts are broadcast to (none: they are not).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }

    void loadGifts();
    // Shows the gifts of a gifts reply's "data".
    void setGifts(const QJsonArray &reply);
    void sendBtnClick();
    // Has the gift paid (VLMGiftPayments::pay) and broadcast to the room; the balance label follows.
    void sendGiftWith(const VLMGiftModel &gift);

    [[nodiscard]] const QList<VLMGiftModel> &dataSource() const;
    [[nodiscard]] QWidget *bottomView() const { return m_bottomView; }
    [[nodiscard]] QListView *collectionView() const { return m_collectionView; }
    [[nodiscard]] VLMGiftListModel *giftList() const { return m_gifts; }
    [[nodiscard]] QPushButton *sendBtn() const { return m_sendBtn; }
    [[nodiscard]] QLabel *TCountLabel() const { return m_TCountLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUI();
    void showBalance();

    UserSession &m_session;
    const LiveContext &m_live;
    VLMGiftPayments &m_payments;
    bool m_loading = false;
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    QWidget *m_bottomView = nullptr;
    QListView *m_collectionView = nullptr;
    VLMGiftListModel *m_gifts = nullptr;
    QPushButton *m_sendBtn = nullptr;
    QLabel *m_TCountLabel = nullptr;
    std::shared_ptr<NQBaseDataEngine> m_request;
};

// The gift banner: a black strip with round ends holding the sender's round avatar, a text line and the small gift
// picture. The console makes it once with the frame (-200, 20, 200, 50).
class VLMSmallGiftView : public QWidget {
    Q_OBJECT
public:
    explicit VLMSmallGiftView(const QRect &frame, QWidget *parent = nullptr);

    // Shows the gift: the avatar (placeholder "defaultAvatar"), the small picture (placeholder "defaultImage") and
    // "<sender>送出了<gift>" as plain text, the names cut, in the lines its 100 x 50 holds (the last ending in "…" when
    // they do not hold it all). Pictures are fetched by the common picture rule.
    void updataGiftWith(const VLMAnimationModel &gift);
    [[nodiscard]] QLabel *textLabel() const { return m_text; }
    [[nodiscard]] QLabel *avatarView() const { return m_avatar; }
    [[nodiscard]] QLabel *pictureView() const { return m_picture; }

private:
    QLabel *m_avatar = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_picture = nullptr;
};
