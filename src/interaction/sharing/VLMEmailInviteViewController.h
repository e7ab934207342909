// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// "邮件分享": collects e-mail addresses one by one (each checked, no exact duplicates) and asks the API to invite
// them all to the live. The share sheet presents it as a modal window and learns through didClose when the
// invitations went out; the sheet then closes. A failed send keeps the sheet and its list.

#include "core/api/NQBaseDataEngine.h"
#include "core/models/ReplyModels.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class VLMEmailInviteCellViewDelegate {
public:
    virtual ~VLMEmailInviteCellViewDelegate();
    virtual void cellViewActionButtonClickWithEmail(const QString &email) { Q_UNUSED(email) }
};

// One row: the address and its delete button.
class VLMEmailInviteCellView : public QWidget {
    Q_OBJECT
public:
    explicit VLMEmailInviteCellView(QWidget *parent = nullptr);

    void setEmail(const QString &email);
    [[nodiscard]] QString email() const { return m_email; }
    void setCellDelegate(VLMEmailInviteCellViewDelegate *delegate) { m_cellDelegate = delegate; }
    void deleteBtnClick();
    [[nodiscard]] QPushButton *deleteBtn() const { return m_deleteBtn; }

private:
    QString m_email;
    QLabel *m_label = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    VLMEmailInviteCellViewDelegate *m_cellDelegate = nullptr;
};

class VLMEmailInviteViewController : public QDialog, public VLMEmailInviteCellViewDelegate {
    Q_OBJECT
public:
    explicit VLMEmailInviteViewController(QWidget *parent = nullptr);

    void setLiveInfo(const LiveDetailModel &liveInfo) { m_liveInfo = liveInfo; }
    void setDidClose(std::function<void()> didClose) { m_didClose = std::move(didClose); }

    void addInviteHandler();
    void sendInviteHandler();
    void cellViewActionButtonClickWithEmail(const QString &email) override;

    [[nodiscard]] const QStringList &dataAry() const { return m_dataAry; }
    [[nodiscard]] QLineEdit *addInviteTF() const { return m_addInviteTF; }
    [[nodiscard]] QPushButton *sendBtn() const { return m_sendBtn; }
    [[nodiscard]] QLabel *countLabel() const { return m_countLabel; }
    [[nodiscard]] VLMEmailInviteCellView *cellAt(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadData();

    LiveDetailModel m_liveInfo;
    std::function<void()> m_didClose;
    QStringList m_dataAry;
    QLineEdit *m_addInviteTF = nullptr;
    QPushButton *m_addBtn = nullptr;
    QPushButton *m_sendBtn = nullptr;
    QLabel *m_countLabel = nullptr;
    QListWidget *m_tableView = nullptr;
    bool m_sending = false;
    std::shared_ptr<NQBaseDataEngine> m_request;
};
