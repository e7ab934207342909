// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's gift player. It watches the shared queue and plays its first gift while none plays: the banner
// slides in from the left (0.5 s), stays (4.0 s) and moves up by 50 points (0.5 s); for types "1" to "4" the large
// picture, half the console's size, flies in from the edge the type names to the centre (2.5 s) and out across the
// opposite side (2.5 s) at the same time. When both are done the gift leaves the queue and the next one starts. Any
// other type plays the banner alone. Once stopped (the console closes) it plays nothing more.

#include "interaction/gifts/VLMAnimationArrModel.h"

#include "core/session/VLMGiftPlayerReceiver.h"

#include "interaction/gifts/VLMGiftViews.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class VLMGiftPlayer : public QObject, public VLMGiftPlayerReceiver {
    Q_OBJECT
public:
    // Plays over `view` and lives as long as it; over a live console (LiveConsole) it becomes the console's gift
    // player.
    explicit VLMGiftPlayer(QWidget *view);
    // Stops as on close: the next console starts with an empty queue.
    ~VLMGiftPlayer() override;

    void showGift(const QJsonObject &gift) override;
    void stopGiftAnimations() override;
    void starAnimation();

    [[nodiscard]] bool isAnimation() const { return m_isAnimation; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }
    [[nodiscard]] VLMSmallGiftView *smallGiftView() const { return m_smallGiftView; }
    [[nodiscard]] QLabel *bigGiftImageView() const { return m_bigGiftImageView; }
    // The animation of the gift playing (none while idle); its end ends the gift.
    [[nodiscard]] QAbstractAnimation *currentAnimation() const { return m_animation; }

    // The large picture's path for a type in a view of the size, in the view's coordinates (y down): its frame at the
    // start, at rest in the middle and at the end. None for types without a large picture.
    struct Flight {
        QRect start;
        QRect rest;
        QRect end;
    };
    [[nodiscard]] static std::optional<Flight> flightFor(const QString &giftType, const QSize &view);

private:
    void giftArrChanged();
    void endGift();
    void ensureViews();

    QPointer<QWidget> m_view;
    QPointer<VLMSmallGiftView> m_smallGiftView;
    QPointer<QLabel> m_bigGiftImageView;
    QPointer<QAbstractAnimation> m_animation;
    bool m_isAnimation = false;
    bool m_stopped = false;
};
