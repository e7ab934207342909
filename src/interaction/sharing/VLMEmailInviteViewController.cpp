// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/sharing/VLMEmailInviteViewController.h"

#include "interaction/sharing/VLMEmailInviteDataEngine.h"

#include "core/session/PZSingleton.h"
#include "core/tools/PZTools.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 34;
const QString kSendTitle = QStringLiteral("发送邀请");

} // namespace

VLMEmailInviteCellViewDelegate::~VLMEmailInviteCellViewDelegate() = default;

// ---- row ------------------------------------------------------------------------------------------------------------

VLMEmailInviteCellView::VLMEmailInviteCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMEmailInviteCellView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_deleteBtn = new QPushButton(QStringLiteral("删除"), this);
    m_deleteBtn->setFlat(true);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_deleteBtn);
    connect(m_deleteBtn, &QPushButton::clicked, this, &VLMEmailInviteCellView::deleteBtnClick);
}

void VLMEmailInviteCellView::setEmail(const QString &email)
{
    m_email = email;
    m_label->setText(email);
}

void VLMEmailInviteCellView::deleteBtnClick()
{
    if (m_cellDelegate)
        m_cellDelegate->cellViewActionButtonClickWithEmail(m_email);
}

// ---- sheet ----------------------------------------------------------------------------------------------------------

VLMEmailInviteViewController::VLMEmailInviteViewController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VLMEmailInviteViewController"));
    setWindowTitle(QStringLiteral("邮件分享"));
    auto *layout = new QVBoxLayout(this);
    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setAttribute(Qt::WA_StyledBackground);
    topBar->setStyleSheet(QStringLiteral("#topBar { background: #333333; }"));
    auto *top = new QHBoxLayout(topBar);
    m_addInviteTF = new QLineEdit(topBar);
    m_addBtn = new QPushButton(QStringLiteral("添加"), topBar);
    top->addWidget(m_addInviteTF, 1);
    top->addWidget(m_addBtn);
    layout->addWidget(topBar);
    m_tableView = new QListWidget(this);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tableView, 1);
    auto *bottom = new QHBoxLayout;
    m_countLabel = new QLabel(this);
    m_sendBtn = new QPushButton(kSendTitle, this);
    bottom->addWidget(m_countLabel, 1);
    bottom->addWidget(m_sendBtn);
    layout->addLayout(bottom);
    resize(400, 360);
    connect(m_addBtn, &QPushButton::clicked, this, &VLMEmailInviteViewController::addInviteHandler);
    connect(m_sendBtn, &QPushButton::clicked, this, &VLMEmailInviteViewController::sendInviteHandler);
    // Return in the field adds the address and goes no further: the sheet's default button does not fire too.
    m_addInviteTF->installEventFilter(this);
}

bool VLMEmailInviteViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_addInviteTF && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addInviteHandler();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void VLMEmailInviteViewController::addInviteHandler()
{
    const QString address = m_addInviteTF->text();
    QString refusal;
    if (address.isEmpty())
        refusal = QStringLiteral("请输入邮件地址");
    else if (!PZTools::validateEmail(address))
        refusal = QStringLiteral("请输入正确的邮件地址");
    else if (m_dataAry.contains(address))
        refusal = QStringLiteral("您已经添加过该邮箱地址");
    if (!refusal.isEmpty()) {
        PZSingleton::showAlertWithContent(refusal, this);
        return;
    }
    m_dataAry.append(address);
    m_addInviteTF->clear();
    reloadData();
}

void VLMEmailInviteViewController::cellViewActionButtonClickWithEmail(const QString &email)
{
    if (m_dataAry.removeOne(email))
        reloadData();
}

void VLMEmailInviteViewController::reloadData()
{
    m_countLabel->setText(QStringLiteral("已选择 %1 人").arg(m_dataAry.size()));
    m_tableView->clear();
    for (const QString &address : std::as_const(m_dataAry)) {
        auto *item = new QListWidgetItem(m_tableView);
        item->setSizeHint(QSize(0, kRowHeight));
        auto *cell = new VLMEmailInviteCellView;
        cell->setEmail(address);
        cell->setCellDelegate(this);
        m_tableView->setItemWidget(item, cell);
    }
}

VLMEmailInviteCellView *VLMEmailInviteViewController::cellAt(int row) const
{
    return qobject_cast<VLMEmailInviteCellView *>(m_tableView->itemWidget(m_tableView->item(row)));
}

void VLMEmailInviteViewController::sendInviteHandler()
{
    if (m_sending)
        return;
    if (m_dataAry.isEmpty()) {
        PZSingleton::showAlertWithContent(QStringLiteral("请添加发件人"), this);
        return;
    }
    m_sending = true;
    m_sendBtn->setEnabled(false);
    m_sendBtn->setText(QStringLiteral("发送中..."));
    const QPointer<VLMEmailInviteViewController> self(this);
    m_request = VLMEmailInviteDataEngine::sendEamilInviteWithControl(
        this, m_liveInfo.video._id, m_dataAry,
        [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            self->m_sending = false;
            self->m_sendBtn->setEnabled(true);
            self->m_sendBtn->setText(kSendTitle);
            if (error) {
                PZSingleton::showAlertWithContent(NQBaseDataEngine::messageForError(reply, *error), self);
                return;
            }
            if (self->m_didClose)
                self->m_didClose();
            self->close();
        });
}
