// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/media/MediaPlayback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

// Paints the newest frame of its sink, scaled to fit on black; the toggle in its corner makes the window full
// screen and back.
class FrameView : public QWidget {
public:
    explicit FrameView(QWidget *parent) : QWidget(parent), m_sink(new QVideoSink(this))
    {
        setObjectName(QStringLiteral("MediaPlaybackView"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            m_frame = frame.toImage();
            update();
        });
        auto *toggle = new QToolButton(this);
        toggle->setObjectName(QStringLiteral("fullScreenButton"));
        toggle->setText(QStringLiteral("⛶"));
        toggle->setToolTip(QStringLiteral("全屏"));
        toggle->setAutoRaise(true);
        connect(toggle, &QToolButton::clicked, this, [this] {
            QWidget *top = window();
            if (top->isFullScreen())
                top->showNormal();
            else
                top->showFullScreen();
        });
        m_toggle = toggle;
    }

    [[nodiscard]] QVideoSink *sink() const { return m_sink; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        const QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }

    void resizeEvent(QResizeEvent *) override
    {
        m_toggle->adjustSize();
        m_toggle->move(width() - m_toggle->width() - 6, height() - m_toggle->height() - 6);
    }

private:
    QVideoSink *m_sink;
    QToolButton *m_toggle = nullptr;
    QImage m_frame;
};

} // namespace

struct MediaPlayback::Private {
    QMediaPlayer player;
    QAudioOutput audio;
    QPointer<FrameView> view;
};

MediaPlayback::MediaPlayback(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->player.setAudioOutput(&d->audio);
    connect(&d->player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit endOfMedia();
        else if (status == QMediaPlayer::InvalidMedia)
            emit failed(d->player.errorString());
    });
    connect(&d->player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { emit failed(message); });
}

MediaPlayback::~MediaPlayback()
{
    d->player.stop();
}

QWidget *MediaPlayback::view(QWidget *parent)
{
    if (!d->view) {
        d->view = new FrameView(parent);
        d->player.setVideoSink(d->view->sink());
    }
    return d->view;
}

void MediaPlayback::setSource(const QUrl &url)
{
    d->player.stop();
    d->player.setSource(url);
}

QUrl MediaPlayback::source() const
{
    return d->player.source();
}

void MediaPlayback::play()
{
    d->player.play();
}

void MediaPlayback::pause()
{
    d->player.pause();
}

bool MediaPlayback::isPlaying() const
{
    return d->player.playbackState() == QMediaPlayer::PlayingState;
}

double MediaPlayback::position() const
{
    return d->player.source().isEmpty() ? 0.0 : double(d->player.position()) / 1000.0;
}

double MediaPlayback::duration() const
{
    const qint64 ms = d->player.duration();
    return ms > 0 ? double(ms) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

void MediaPlayback::seek(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    d->player.setPosition(qint64(std::llround(seconds * 1000.0)));
}
