// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/tips/VLMDaShangViewController.h"

#include "interaction/gifts/VLMGiftRules.h"
#include "interaction/tips/VLMDaShangDataEngine.h"

#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/ImageCatalogue.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kMaxAmountDigits = 9;

} // namespace

VLMDaShangViewController::VLMDaShangViewController(UserSession &session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("VLMDaShangViewController"));
    m_bgView = new QWidget(this);
    m_bgView->setObjectName(QStringLiteral("bgView"));
    m_bgView->setAttribute(Qt::WA_StyledBackground);
    m_bgView->setStyleSheet(QStringLiteral("#bgView { background: white; }"));
    m_bgView->setFixedSize(360, 260);

    auto *box = new QVBoxLayout(m_bgView);
    m_btnClose = new QPushButton(m_bgView);
    m_btnClose->setObjectName(QStringLiteral("close"));
    m_btnClose->setFixedSize(28, 28);
    ButtonStyle::picture(m_btnClose, QStringLiteral("close"), QStringLiteral("关闭"), QSize(20, 20));
    box->addWidget(m_btnClose, 0, Qt::AlignRight);
    m_tbLabel = new QLabel(m_bgView);
    m_tbLabel->setTextFormat(Qt::PlainText);
    box->addWidget(m_tbLabel);
    auto *presets = new QGridLayout;
    const auto preset = [this, presets](int amount, int column) {
        auto *button = new QPushButton(QStringLiteral("%1 V币").arg(amount), m_bgView);
        button->setObjectName(QStringLiteral("dashangdefault"));
        button->setCheckable(true);
        button->setIcon(ImageCatalogue::icon(QStringLiteral("dashangdefault")));
        button->setIconSize(QSize(16, 16));
        // A chosen amount is filled with the brand colour.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid rgb(215,215,215); border-radius: 5px; background: white; "
            "color: rgb(53,53,53); padding: 5px 4px; }"
            "QPushButton:checked { background: rgb(0,148,140); border-color: rgb(0,148,140); color: white; }"));
        presets->addWidget(button, 0, column);
        return button;
    };
    m_btnTb1 = preset(1, 0);
    m_btnTb5 = preset(5, 1);
    m_btnTb10 = preset(10, 2);
    m_btnTb50 = preset(50, 3);
    box->addLayout(presets);
    m_tbTF = new QLineEdit(m_bgView);
    m_tbTF->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_tbTF->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMaxAmountDigits)), m_tbTF));
    m_tbTF->installEventFilter(this);
    box->addWidget(m_tbTF);
    m_btnEnter = new QPushButton(QStringLiteral("确认打赏"), m_bgView);
    m_btnEnter->setMinimumHeight(34);
    ButtonStyle::filled(m_btnEnter, QColor(0, 148, 140));
    box->addWidget(m_btnEnter);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_bgView, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_btnTb1, &QPushButton::clicked, this, &VLMDaShangViewController::btntb1Handler);
    connect(m_btnTb5, &QPushButton::clicked, this, &VLMDaShangViewController::btntb5Handler);
    connect(m_btnTb10, &QPushButton::clicked, this, &VLMDaShangViewController::btntb10Handler);
    connect(m_btnTb50, &QPushButton::clicked, this, &VLMDaShangViewController::btntb50Handler);
    connect(m_btnEnter, &QPushButton::clicked, this, &VLMDaShangViewController::btnEnterHandler);
    connect(m_btnClose, &QPushButton::clicked, this, &VLMDaShangViewController::btnCloseHandler);
    // Typing an own amount drops the preset, as beginning to edit does.
    connect(m_tbTF, &QLineEdit::textEdited, this, [this] {
        resetAllButton();
        m_tbValaue.clear();
    });
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void VLMDaShangViewController::showIn(QWidget *view)
{
    if (parentWidget() != view) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(view);
    }
    if (!view)
        return;
    view->installEventFilter(this);
    setGeometry(view->rect());
    raise();
    show();
    showBalance();
}

void VLMDaShangViewController::showBalance()
{
    const auto &user = m_session.usermodel();
    m_tbLabel->setText(QStringLiteral("你还目前还有%1 V币").arg(user ? user->score : QString()));
}

QPushButton *VLMDaShangViewController::presetButton(int amount) const
{
    switch (amount) {
    case 1:
        return m_btnTb1;
    case 5:
        return m_btnTb5;
    case 10:
        return m_btnTb10;
    case 50:
        return m_btnTb50;
    default:
        return nullptr;
    }
}

std::optional<QString> VLMDaShangViewController::ownAmount(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxAmountDigits)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 amount = text.toLongLong();
    if (amount <= 0)
        return std::nullopt;
    return QString::number(amount);
}

bool VLMDaShangViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == m_tbTF && event->type() == QEvent::FocusIn) {
        resetAllButton();
        m_tbValaue.clear();
    }
    return QWidget::eventFilter(watched, event);
}

void VLMDaShangViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showBalance();
}

void VLMDaShangViewController::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 230));
}

void VLMDaShangViewController::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the dimmed area takes clicks and does nothing with them
}

void VLMDaShangViewController::presetClicked(QPushButton *button, const QString &amount)
{
    if (button->isChecked()) {
        resetAllButtonExcept(button);
        m_tbValaue = amount;
    } else {
        m_tbValaue.clear();
    }
}

void VLMDaShangViewController::btntb1Handler()
{
    presetClicked(m_btnTb1, QStringLiteral("1"));
}

void VLMDaShangViewController::btntb5Handler()
{
    presetClicked(m_btnTb5, QStringLiteral("5"));
}

void VLMDaShangViewController::btntb10Handler()
{
    presetClicked(m_btnTb10, QStringLiteral("10"));
}

void VLMDaShangViewController::btntb50Handler()
{
    presetClicked(m_btnTb50, QStringLiteral("50"));
}

void VLMDaShangViewController::resetAllButton()
{
    for (QPushButton *button : {m_btnTb1, m_btnTb5, m_btnTb10, m_btnTb50})
        button->setChecked(false);
}

void VLMDaShangViewController::resetAllButtonExcept(QPushButton *button)
{
    m_tbTF->clearFocus();
    for (QPushButton *other : {m_btnTb1, m_btnTb5, m_btnTb10, m_btnTb50})
        if (other != button)
            other->setChecked(false);
    m_tbTF->clear();
}

void VLMDaShangViewController::btnEnterHandler()
{
    // A preset, or else a positive whole number typed as the own amount; anything else is asked for again.
    const std::optional<QString> amount = m_tbValaue.isEmpty() ? ownAmount(m_tbTF->text()) : m_tbValaue;
    if (!amount) {
        PZSingleton::showAlertWithContent(QStringLiteral("请选择或输入您要打赏的V币"), window());
        return;
    }
    if (m_sending)
        return; // one tip at a time
    m_sending = true;
    HNQProgressHUD::showMessage(QStringLiteral("提交中"), this);
    const QPointer<VLMDaShangViewController> self(this);
    m_request = VLMDaShangDataEngine::daShang(
        this, m_liveID, *amount,
        [self, sent = *amount](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            self->m_sending = false;
            HNQProgressHUD::dismiss();
            if (error) {
                PZSingleton::showAlertWithContent(NQBaseDataEngine::messageForError(reply, *error), self->window());
                return;
            }
            if (QWidget *covered = self->parentWidget())
                HNQProgressHUD::showSuccess(QStringLiteral("打赏成功"), covered);
            self->takeOff();
            UserSession &session = self->m_session;
            std::optional<UserModel> user = session.usermodel();
            if (user) {
                if (const auto left = VLMGiftRules::balanceAfter(user->score, sent)) {
                    user->score = *left;
                    session.setUsermodel(user);
                }
            }
            self->m_tbValaue.clear();
        });
}

void VLMDaShangViewController::btnCloseHandler()
{
    m_tbValaue.clear();
    takeOff();
}

void VLMDaShangViewController::takeOff()
{
    resetAllButton();
    m_tbTF->clearFocus();
    m_tbTF->clear();
    // Off the view it covered, but still its child: it goes with its opener.
    hide();
}
