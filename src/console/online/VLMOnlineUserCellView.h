// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One row of the online list: the member's avatar and nickname, the platform icon, the raised hand, the host's
// action button (its title follows the member's stage state) and the speaker switch. What the buttons and the menu
// do is the list's; the row only shows and reports. Rows are reused for other members as the list scrolls.

#include "core/models/ReplyModels.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"

#include <QWidget>

#include <memory>

class ImageView;
class QHBoxLayout;
class QLabel;
class QPushButton;
class VLMOnlineUserCellView;

class VLMOnlineUserCellViewDelegate {
public:
    virtual ~VLMOnlineUserCellViewDelegate();
    virtual void cellViewActionButtonClickWithMode(const std::shared_ptr<VLMOnlineUserModel> &member) = 0;
    virtual void cellViewSpeakerButtonClick(VLMOnlineUserCellView *cell) = 0;
    virtual void cellViewRightMouseUp(VLMOnlineUserCellView *cell, const QPoint &globalPos) = 0;
};

class VLMOnlineUserCellView : public QWidget {
    Q_OBJECT
public:
    // Longest part of a nickname the row shows (members choose their names; a longer one would only cost time to lay
    // out, the name column shows fewer characters than this).
    static constexpr qsizetype kMaxShownNameChars = 32;

    // The live and the session are the console's and outlive the row.
    VLMOnlineUserCellView(const LiveContext &live, const UserSession &session, QWidget *parent = nullptr);

    void setCellDelegate(VLMOnlineUserCellViewDelegate *delegate) { m_delegate = delegate; }
    // Shows the member and applies the display rules.
    void setModel(const std::shared_ptr<VLMOnlineUserModel> &member);
    [[nodiscard]] const std::shared_ptr<VLMOnlineUserModel> &model() const { return m_model; }

    // ---- what the row shows ----
    [[nodiscard]] QLabel *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] QPushButton *actionButton() const { return m_actionButton; }
    [[nodiscard]] QPushButton *setSpeakerBtn() const { return m_setSpeakerBtn; }
    [[nodiscard]] int actionButtonWidth() const { return m_actionButtonWidth; }
    [[nodiscard]] int deviceIconWidth() const { return m_deviceIconWidth; }
    [[nodiscard]] int upHandIconWidth() const { return m_upHandIconWidth; }
    // The platform icon's image name ("111111" wechat, "222222" web, "platform_tv" a television); empty before any
    // was set.
    [[nodiscard]] QString deviceIconName() const { return m_deviceIconName; }
    // The speaker switch's image name, "on" or "off".
    [[nodiscard]] QString speakerImageName() const { return m_speakerImageName; }
    void setSpeakerImageName(const QString &name);
    [[nodiscard]] QLabel *avatarImageView() const { return m_avatarImageView; }
    // The address the avatar is loaded from.
    [[nodiscard]] QString avatarAddress() const { return m_avatarAddress; }
    [[nodiscard]] bool controlsShown() const;
    [[nodiscard]] bool handShown() const;

    void actionBtnClick();
    void setSpeakerBtnClick();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    const LiveContext &m_live;
    const UserSession &m_session;
    VLMOnlineUserCellViewDelegate *m_delegate = nullptr;
    std::shared_ptr<VLMOnlineUserModel> m_model;
    QLabel *m_avatarImageView = nullptr;
    QLabel *m_nameLabel = nullptr;
    ImageView *m_deviceIconView = nullptr;
    ImageView *m_upHandIconView = nullptr;
    QPushButton *m_actionButton = nullptr;
    QWidget *m_isSpeakerView = nullptr;
    QPushButton *m_setSpeakerBtn = nullptr;
    int m_actionButtonWidth = 72;
    int m_deviceIconWidth = 0;
    int m_upHandIconWidth = 0;
    QString m_deviceIconName;
    QString m_speakerImageName = QStringLiteral("off");
    QString m_avatarAddress;
};
