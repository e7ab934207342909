// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gift panel, the gift banner and the tip panel over the live console. The panels' contents (gift list,
// amounts, payment) come with their own work.

#include "interaction/gifts/VLMAnimationArrModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;

// The gift panel: made by the console on first use, laid over the whole console view, hidden until the bottom
// bar's gift button shows it.
class VLMGiftView : public QWidget {
    Q_OBJECT
public:
    explicit VLMGiftView(QWidget *parent = nullptr);
};

// The gift banner: a black strip with round ends holding the sender's avatar, a text line and the small gift
// picture. The console makes it once with the frame (-200, 20, 200, 50).
class VLMSmallGiftView : public QWidget {
    Q_OBJECT
public:
    explicit VLMSmallGiftView(const QRect &frame, QWidget *parent = nullptr);

    // Shows the gift: "<sender>送出了<gift>" as plain text; the pictures load with the banner's own work.
    void updataGiftWith(const VLMAnimationModel &gift);
    [[nodiscard]] QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_avatar = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_picture = nullptr;
};

// The tip panel: the bottom bar makes one on the first tip press, sets the live before each showing and lays it
// over the console. Its close button clears the amount and takes the panel off the console; it can be shown again.
class VLMDaShangViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMDaShangViewController(QWidget *parent = nullptr);

    void setLiveID(const QString &liveID) { m_liveID = liveID; }
    [[nodiscard]] QString liveID() const { return m_liveID; }
    [[nodiscard]] QLineEdit *amountField() const { return m_amount; }
    void closeBtnClick();

private:
    QString m_liveID;
    QLineEdit *m_amount = nullptr;
};
