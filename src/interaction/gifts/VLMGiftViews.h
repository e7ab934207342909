// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gift panel and the gift banner over the live console, and (from its own header) the tip panel.

#include "interaction/gifts/VLMAnimationArrModel.h"
#include "interaction/gifts/VLMGiftModel.h"
#include "interaction/tips/VLMDaShangViewController.h"

#include "core/api/NQBaseDataEngine.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

// One tile of the gift panel: the gift's name, its price "%@ V币" and its small picture; a chosen tile has a
// 2-point teal frame.
class VLMGiftItem : public QWidget {
    Q_OBJECT
public:
    explicit VLMGiftItem(const VLMGiftModel &gift, QWidget *parent = nullptr);

    [[nodiscard]] const VLMGiftModel &giftModel() const { return m_giftModel; }
    void setSelected(bool selected);
    [[nodiscard]] QLabel *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] QLabel *priceLabel() const { return m_priceLabel; }
    [[nodiscard]] QLabel *mainImageView() const { return m_mainImageView; }

private:
    VLMGiftModel m_giftModel;
    QWidget *m_bjView = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_priceLabel = nullptr;
    QLabel *m_mainImageView = nullptr;
};

// The gift panel: made by the console on first use, laid over the whole console view, hidden until the bottom
// bar's gift button shows it. A dark strip at the bottom holds the live's gifts (loaded once), the "赠送" button and
// the balance "剩余%@". A click above the strip hides the panel.
class VLMGiftView : public QWidget {
    Q_OBJECT
public:
    explicit VLMGiftView(QWidget *parent = nullptr);

    void loadGifts();
    void sendBtnClick();
    // Records the gift on the server, then lowers the balance and broadcasts the gift to the room.
    void sendGiftWith(const VLMGiftModel &gift);

    [[nodiscard]] const QList<VLMGiftModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] QWidget *bottomView() const { return m_bottomView; }
    [[nodiscard]] QListWidget *collectionView() const { return m_collectionView; }
    [[nodiscard]] QPushButton *sendBtn() const { return m_sendBtn; }
    [[nodiscard]] QLabel *TCountLabel() const { return m_TCountLabel; }
    [[nodiscard]] VLMGiftItem *itemAt(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUI();
    void showBalance();
    void selectionChanged();

    QList<VLMGiftModel> m_dataSource;
    bool m_loading = false;
    QWidget *m_bottomView = nullptr;
    QListWidget *m_collectionView = nullptr;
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
    // "<sender>送出了<gift>" as plain text. Only http(s) pictures are fetched.
    void updataGiftWith(const VLMAnimationModel &gift);
    [[nodiscard]] QLabel *textLabel() const { return m_text; }
    [[nodiscard]] QLabel *avatarView() const { return m_avatar; }
    [[nodiscard]] QLabel *pictureView() const { return m_picture; }

private:
    QLabel *m_avatar = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_picture = nullptr;
};
