// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftViews.h"

#include "interaction/gifts/VLMGiftDataEngine.h"
#include "interaction/gifts/VLMGiftListModel.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "interaction/gifts/VLMGiftRules.h"

#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/tools/PlatformHelpers.h"
#include "core/tools/TextLines.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/RemoteImage.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegion>

namespace {

constexpr int kStripHeight = 150;
constexpr int kTileSize = VLMGiftListModel::kTileSize;
const QString kTeal = QStringLiteral("rgb(0,148,140)");

QLabel *plainLabel(QWidget *parent, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // gift names and balances come from outside
    label->setStyleSheet(style);
    return label;
}

} // namespace

// ---- panel ----------------------------------------------------------------------------------------------------------

VLMGiftView::VLMGiftView(UserSession &session, const LiveContext &live, VLMGiftPayments &payments, QWidget *parent)
    : QWidget(parent), m_session(session), m_live(live), m_payments(payments)
{
    setObjectName(QStringLiteral("VLMGiftView"));
    setUI();
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    hide();
}

void VLMGiftView::setUI()
{
    m_bottomView = new QWidget(this);
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    m_bottomView->setAttribute(Qt::WA_StyledBackground);
    // Opaque: the chat box and the bottom bar it lies over must not show through between the gifts and prices.
    m_bottomView->setStyleSheet(
        QStringLiteral("#bottomView { background: rgb(24,26,31); border-top: 1px solid rgb(64,68,76); }"));

    m_gifts = new VLMGiftListModel(m_session, this);
    m_collectionView = new QListView(m_bottomView);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setModel(m_gifts);
    m_collectionView->setItemDelegate(new VLMGiftTileDelegate(m_collectionView));
    m_collectionView->setFlow(QListView::LeftToRight);
    m_collectionView->setWrapping(false);
    m_collectionView->setSpacing(0);
    m_collectionView->setUniformItemSizes(true);
    m_collectionView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_collectionView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));

    m_sendBtn = new QPushButton(QStringLiteral("赠送"), m_bottomView);
    m_sendBtn->setFixedSize(50, 30);
    ButtonStyle::filled(m_sendBtn, QColor(0, 148, 140));
    PlatformHelpers::setStyleFragment(m_sendBtn, QStringLiteral("font"), QStringLiteral("font-size: 15px;"));
    connect(m_sendBtn, &QPushButton::clicked, this, &VLMGiftView::sendBtnClick);

    m_TCountLabel = plainLabel(m_bottomView, QStringLiteral("color: white; font-size: 15px; background: transparent;"));
    m_TCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showBalance();
    loadGifts();
}

bool VLMGiftView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void VLMGiftView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    m_bottomView->setGeometry(0, height() - kStripHeight, w, kStripHeight);
    m_collectionView->setGeometry(0, kStripHeight - kTileSize, w, kTileSize);
    m_sendBtn->move(w - 20 - m_sendBtn->width(), 0);
    m_TCountLabel->setGeometry(0, 0, qMax(0, m_sendBtn->x() - 5), m_sendBtn->height());
}

void VLMGiftView::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the strip (the gifts, the button) keep the panel; a click above it hides the panel.
    event->accept();
    if (!m_bottomView->geometry().contains(event->position().toPoint()))
        hide();
}

void VLMGiftView::showBalance()
{
    const auto &user = m_session.usermodel();
    m_TCountLabel->setText(QStringLiteral("剩余%1").arg(user ? user->availablescore : QString()));
}

void VLMGiftView::loadGifts()
{
    if (!dataSource().isEmpty() || m_loading)
        return;
    m_loading = true;
    m_request = VLMGiftDataEngine::giftsWithLive_id(
        m_live.currentLiveID(), this, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            m_loading = false;
            if (error) {
                PZSingleton::showAlertWithContent(NQBaseDataEngine::messageForError(reply, *error));
                return;
            }
            setGifts(reply.value(QStringLiteral("data")).toArray());
        });
}

void VLMGiftView::setGifts(const QJsonArray &reply)
{
    m_gifts->setGifts(VLMGiftRules::offeredGifts(reply));
}

const QList<VLMGiftModel> &VLMGiftView::dataSource() const
{
    return m_gifts->gifts();
}

void VLMGiftView::sendBtnClick()
{
    const QModelIndexList chosen = m_collectionView->selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) {
        HNQProgressHUD::showError(QStringLiteral("请选择礼物"), this);
        return;
    }
    sendGiftWith(dataSource().at(chosen.first().row()));
}

void VLMGiftView::sendGiftWith(const VLMGiftModel &gift)
{
    hide();
    QWidget *console = parentWidget();
    HNQProgressHUD::showMessage(QStringLiteral("发送中"), console);
    const QPointer<VLMGiftView> self(this);
    m_payments.pay(gift, m_live.currentLiveID(), console, m_room, [self] {
        if (self)
            self->showBalance();
    });
}

// ---- banner ---------------------------------------------------------------------------------------------------------

VLMSmallGiftView::VLMSmallGiftView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMSmallGiftView"));
    setGeometry(frame);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("#VLMSmallGiftView { background: black; border-radius: 25px; }"));
    m_avatar = new QLabel(this);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setGeometry(0, 0, 50, 50);
    m_avatar->setScaledContents(true);
    m_avatar->setMask(QRegion(m_avatar->rect(), QRegion::Ellipse)); // a round avatar
    m_avatar->setStyleSheet(
        QStringLiteral("#avatar { background: transparent; border: 2px solid %1; border-radius: 25px; }").arg(kTeal));
    // Names and gift names come from other members: never rich text.
    m_text = plainLabel(this, QStringLiteral("color: white; background: transparent;"));
    QFont font = m_text->font();
    font.setPixelSize(15);
    m_text->setFont(font);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setGeometry(50, 0, 100, 50);
    m_picture = new QLabel(this);
    m_picture->setGeometry(150, 0, 50, 50);
    m_picture->setScaledContents(true);
}

void VLMSmallGiftView::updataGiftWith(const VLMAnimationModel &gift)
{
    RemoteImage::load(m_avatar, gift.avatar, RemoteImage::defaultAvatar(m_avatar->size()));
    RemoteImage::load(m_picture, gift.giftImageSmaller, RemoteImage::defaultImage(m_picture->size()));
    // Two lines fit beside the pictures; a longer text ends in "…" rather than under the gift's picture.
    const QString text = QStringLiteral("%1送出了%2")
                             .arg(VLMGiftRules::shownName(gift.userName), VLMGiftRules::shownName(gift.giftName));
    m_text->setText(TextLines::fit(text, m_text->font(), m_text->width(), m_text->height()).text);
}
