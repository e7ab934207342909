// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftPlayer.h"

#include "interaction/gifts/VLMGiftViews.h"

#include "core/models/ServerText.h"
#include "core/session/LiveConsole.h"
#include "core/ui/RemoteImage.h"

#include <QDebug>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

constexpr int kBannerInMs = 500;
constexpr int kBannerStayMs = 4000;
constexpr int kBannerOutMs = 500;
constexpr int kFlightStageMs = 2500;
// The banner's frame at its start: 200 x 50, its bottom 20 points above the view's bottom, left of the view.
constexpr int kBannerWidth = 200;
constexpr int kBannerHeight = 50;
constexpr int kBannerBottom = 20;
constexpr int kBannerInX = 20;
constexpr int kBannerRise = 50;

QPropertyAnimation *move(QWidget *target, const QPoint &from, const QPoint &to, int ms, QEasingCurve::Type curve)
{
    auto *animation = new QPropertyAnimation(target, "pos");
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

VLMGiftPlayer::VLMGiftPlayer(QWidget *view) : QObject(view), m_view(view)
{
    connect(VLMAnimationArrModel::getInstance(), &VLMAnimationArrModel::giftArrChanged, this,
            &VLMGiftPlayer::giftArrChanged);
    if (auto *console = dynamic_cast<LiveConsole *>(view))
        console->setGiftPlayer(this, this);
}

VLMGiftPlayer::~VLMGiftPlayer()
{
    stopGiftAnimations();
}

void VLMGiftPlayer::showGift(const QJsonObject &gift)
{
    if (m_stopped)
        return;
    const auto model = JsonModel::fromJson<VLMAnimationModel>(gift);
    if (model && !VLMAnimationArrModel::getInstance()->append(*model))
        qDebug().noquote() << "礼物队列已满, 丢弃:" << ServerText::logged(model->giftName);
}

void VLMGiftPlayer::giftArrChanged()
{
    const auto &queue = VLMAnimationArrModel::getInstance()->giftArr();
    if (m_stopped || m_isAnimation || queue.isEmpty() || !m_view)
        return;
    qDebug().noquote() << "开始动画:" << ServerText::logged(queue.first().giftName);
    starAnimation();
}

std::optional<VLMGiftPlayer::Flight> VLMGiftPlayer::flightFor(const QString &giftType, const QSize &view)
{
    const int w = view.width();
    const int h = view.height();
    const QSize size(w / 2, h / 2);
    const int midX = w / 4;
    const int midY = h / 4;
    const auto at = [&size](int x, int y) { return QRect(QPoint(x, y), size); };
    if (giftType == QLatin1String("1"))
        return Flight{at(-w / 2, midY), at(midX, midY), at(w, midY)};
    if (giftType == QLatin1String("2"))
        return Flight{at(w, midY), at(midX, midY), at(-w / 2, midY)};
    if (giftType == QLatin1String("3"))
        return Flight{at(midX, -h / 2), at(midX, midY), at(midX, h + h / 2)};
    if (giftType == QLatin1String("4"))
        return Flight{at(midX, h + h / 2), at(midX, midY), at(midX, -h - h / 2)};
    return std::nullopt;
}

void VLMGiftPlayer::ensureViews()
{
    if (!m_smallGiftView) {
        m_smallGiftView = new VLMSmallGiftView(QRect(-kBannerWidth, 0, kBannerWidth, kBannerHeight), m_view);
        m_smallGiftView->hide();
    }
    if (!m_bigGiftImageView) {
        m_bigGiftImageView = new QLabel(m_view);
        m_bigGiftImageView->setObjectName(QStringLiteral("bigGiftImageView"));
        m_bigGiftImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bigGiftImageView->hide();
    }
}

void VLMGiftPlayer::starAnimation()
{
    const auto &queue = VLMAnimationArrModel::getInstance()->giftArr();
    if (m_stopped || queue.isEmpty() || !m_view)
        return;
    m_isAnimation = true;
    const VLMAnimationModel gift = queue.first();
    // The size is taken once per gift: resizing the window during a gift does not change its path.
    const QSize bounds = m_view->size();
    ensureViews();

    auto *group = new QParallelAnimationGroup(this);
    if (const auto flight = flightFor(gift.giftType, bounds)) {
        m_bigGiftImageView->setGeometry(flight->start);
        m_bigGiftImageView->setScaledContents(true);
        RemoteImage::load(m_bigGiftImageView, gift.giftImage, RemoteImage::defaultImage(flight->start.size()));
        m_bigGiftImageView->raise();
        m_bigGiftImageView->show();
        auto *flightChain = new QSequentialAnimationGroup(group);
        flightChain->addAnimation(move(m_bigGiftImageView, flight->start.topLeft(), flight->rest.topLeft(),
                                       kFlightStageMs, QEasingCurve::OutQuad));
        flightChain->addAnimation(move(m_bigGiftImageView, flight->rest.topLeft(), flight->end.topLeft(),
                                       kFlightStageMs, QEasingCurve::InOutQuad));
    }

    const int top = bounds.height() - kBannerBottom - kBannerHeight;
    m_smallGiftView->updataGiftWith(gift);
    m_smallGiftView->move(-kBannerWidth, top);
    m_smallGiftView->raise();
    m_smallGiftView->show();
    auto *banner = new QSequentialAnimationGroup(group);
    banner->addAnimation(
        move(m_smallGiftView, QPoint(-kBannerWidth, top), QPoint(kBannerInX, top), kBannerInMs, QEasingCurve::Linear));
    banner->addPause(kBannerStayMs);
    banner->addAnimation(move(m_smallGiftView, QPoint(kBannerInX, top), QPoint(kBannerInX, top - kBannerRise),
                              kBannerOutMs, QEasingCurve::Linear));

    m_animation = group;
    connect(group, &QAbstractAnimation::finished, this, &VLMGiftPlayer::endGift);
    group->start();
}

void VLMGiftPlayer::endGift()
{
    if (m_animation)
        m_animation->deleteLater();
    m_animation = nullptr;
    m_isAnimation = false;
    if (m_smallGiftView)
        m_smallGiftView->hide();
    if (m_bigGiftImageView)
        m_bigGiftImageView->hide();
    if (m_stopped)
        return;
    // The removal is itself a change of the queue: the next gift starts from there.
    VLMAnimationArrModel::getInstance()->removeAt(0);
}

void VLMGiftPlayer::stopGiftAnimations()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_animation) {
        disconnect(m_animation, nullptr, this, nullptr);
        m_animation->stop();
    }
    endGift();
    disconnect(VLMAnimationArrModel::getInstance(), nullptr, this, nullptr);
    VLMAnimationArrModel::getInstance()->clearSilently();
}
