// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/media/engine/QtPlayback.h"

#include "platform/media/engine/VideoFrameView.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A slider that jumps to where it is pressed, as a player's position and volume bars do, and can be dragged from
// there.
class JumpSlider : public QSlider {
public:
    explicit JumpSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) { }

protected:
    // Moves the handle under the pointer first and then lets QSlider handle the press, so a jump
    // turns into an ordinary drag.
    void mousePressEvent(QMouseEvent *event) override
    {
        // With an empty range, such as 0 to 0 before a length is known, there is nowhere to jump
        // to.
        if (event->button() == Qt::LeftButton && maximum() > minimum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            const QPoint at = event->position().toPoint();
            // A press on the handle itself skips the jump; otherwise the handle would shift to
            // centre itself on the pointer.
            if (!handle.contains(at)) {
                // The jump is part of the press: like a drag, the move ends with the release.
                setSliderDown(true);
                // The handle's left edge can travel the groove's width less the handle's. With a
                // groove of 200 at 0 and a handle of 20, the span is 180; a press at 100 gives x =
                // 90, half way, so a range of 0 to 60000 yields 30000. Presses beyond either end
                // give the minimum or maximum.
                const int span = qMax(1, groove.width() - handle.width());
                const int x = at.x() - groove.x() - handle.width() / 2;
                setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span));
            }
        }
        // The handle is now under the pointer: the press grabs it.
        QSlider::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // QSlider lifts the slider when its own press grabbed the handle. If it did not, the down
        // state set by the jump is still on and has to end here, or sliderReleased would not fire
        // and the position bar would go on ignoring the playing video.
        QSlider::mouseReleaseEvent(event);
        if (isSliderDown())
            setSliderDown(false);
    }
};

QToolButton *pictureButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    // Clicking a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The view and its controls: the picture on top, the position slider across, and a row with play/pause, the time,
// mute, volume and the full-screen toggle. Everything the controls do goes to the player they were made for.
class PlayerView : public QWidget {
public:
    PlayerView(QWidget *parent, QMediaPlayer *player, QAudioOutput *audio, mediamodule::PlaybackEvents *events)
        : QWidget(parent), m_player(player), m_audio(audio), m_events(events)
    {
        setObjectName(QStringLiteral("MediaPlaybackView"));
        m_frame = new VideoFrameView(this);
        m_frame->setObjectName(QStringLiteral("MediaPlaybackFrame"));

        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("controlBar"));
        bar->setAttribute(Qt::WA_StyledBackground);
        // The rules select by object name, so renaming controlBar or timeLabel would silently drop
        // these colours.
        bar->setStyleSheet(QStringLiteral("#controlBar { background-color: rgb(236, 236, 236); }"
                                          "#timeLabel { color: rgb(40, 40, 40); }"));
        m_position = new JumpSlider(bar);
        m_position->setObjectName(QStringLiteral("positionSlider"));
        m_position->setFocusPolicy(Qt::NoFocus);
        m_position->setToolTip(QStringLiteral("播放进度"));
        // Stays empty until durationChanged brings a length; until then JumpSlider does not jump.
        m_position->setRange(0, 0);
        m_playPause = pictureButton(bar, "playPauseButton");
        m_time = new QLabel(bar);
        m_time->setObjectName(QStringLiteral("timeLabel"));
        m_time->setTextFormat(Qt::PlainText);
        m_mute = pictureButton(bar, "muteButton");
        m_volume = new JumpSlider(bar);
        m_volume->setObjectName(QStringLiteral("volumeSlider"));
        m_volume->setFocusPolicy(Qt::NoFocus);
        m_volume->setToolTip(QStringLiteral("音量"));
        m_volume->setRange(0, 100);
        // Set before valueChanged is connected, so filling in the starting level does not write
        // back to the audio output.
        m_volume->setValue(qRound(m_audio->volume() * 100));
        m_volume->setMaximumWidth(80);
        // resizeEvent() counts this minimum when it decides whether the volume bar fits.
        m_volume->setMinimumWidth(40);
        m_fullScreen = pictureButton(bar, "fullScreenButton");

        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(m_playPause);
        row->addWidget(m_time);
        row->addStretch(1);
        row->addWidget(m_mute);
        row->addWidget(m_volume);
        row->addWidget(m_fullScreen);
        auto *controls = new QVBoxLayout(bar);
        controls->setContentsMargins(6, 2, 6, 2);
        controls->setSpacing(0);
        controls->addWidget(m_position);
        controls->addLayout(row);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The stretch gives spare height to the picture; the bar keeps its own.
        layout->addWidget(m_frame, 1);
        layout->addWidget(bar);

        // Stopped and paused both lead to play(). The icon is not touched here; it follows the
        // player's state signal.
        connect(m_playPause, &QToolButton::clicked, this, [this] {
            if (m_player->playbackState() == QMediaPlayer::PlayingState)
                m_player->pause();
            else
                m_player->play();
        });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this] { showPlaying(); });
        connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            // The slider counts in int milliseconds, so a length is capped at 2147483647 ms, a
            // little under 25 days.
            m_position->setRange(0, int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
            showTime();
        });
        // setValue() on a slider that is not held down emits neither sliderMoved nor
        // actionTriggered, so following the video cannot turn into a seek.
        connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
            // A slider in the user's hand is not pulled back by the playing video.
            if (!m_position->isSliderDown())
                m_position->setValue(int(std::clamp<qint64>(ms, 0, m_position->maximum())));
            showTime();
        });
        // Reaching the end changes the shown time even when no further position arrives, because
        // showTime() looks at the media status.
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this] { showTime(); });
        connect(m_position, &QSlider::sliderMoved, this, [this] { showTime(); });
        // A press or drag seeks once, when it ends; a wheel over the bar moves it without one.
        connect(m_position, &QSlider::sliderReleased, this, [this] { seekTo(m_position->sliderPosition()); });
        // Covers moves without a press, such as the wheel. actionTriggered fires before value() is
        // updated, so the new place is read from sliderPosition(). During a drag it fires too, and
        // the check leaves the seek to the release.
        connect(m_position, &QSlider::actionTriggered, this, [this] {
            if (!m_position->isSliderDown())
                seekTo(m_position->sliderPosition());
        });

        connect(m_mute, &QToolButton::clicked, this, [this] { m_audio->setMuted(!m_audio->isMuted()); });
        connect(m_audio, &QAudioOutput::mutedChanged, this, [this] { showVolume(); });
        connect(m_audio, &QAudioOutput::volumeChanged, this, [this] { showVolume(); });
        // Slider 37 means volume 0.37. The comparison ends the circle through volumeChanged and
        // showVolume(): once the audio output holds this level within 0.001, it is not set again.
        connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
            const float volume = float(value) / 100.0f;
            if (qAbs(m_audio->volume() - volume) > 0.001f)
                m_audio->setVolume(volume);
        });
        // Turning the volume up by hand is meant to be heard.
        connect(m_volume, &QSlider::actionTriggered, this, [this] {
            // actionTriggered comes from handling the slider, not from setValue(), so a level set
            // by the program does not unmute. Moving the bar to 0 leaves the mute state alone.
            if (m_volume->sliderPosition() > 0 && m_audio->isMuted())
                m_audio->setMuted(false);
        });
        connect(m_fullScreen, &QToolButton::clicked, this, [this] { setFullScreen(!m_isFullScreen); });

        // The signals report later changes only, so the starting state has to be drawn once by
        // hand.
        showPlaying();
        showTime();
        showVolume();
        showFullScreenButton();
    }

    void setFullScreen(bool on)
    {
        // Changing window flags hides and re-shows the widget, so a repeated request must not get
        // that far.
        if (on == m_isFullScreen)
            return;
        m_isFullScreen = on;
        if (on) {
            // The view leaves its place for a window of its own on the whole screen; the window it came from
            // stays as it is.
            setWindowFlag(Qt::Window, true);
            // As a window the view still has its parent, which supplies the title here and the
            // place to return to later.
            setWindowTitle(parentWidget() ? parentWidget()->window()->windowTitle() : QString());
            QWidget::showFullScreen();
        } else {
            // Undoes the steps of entering: the full-screen state goes first, then the window
            // flag. Changing the flag hides the widget, hence the show() after it.
            setWindowState(windowState() & ~Qt::WindowFullScreen);
            setWindowFlag(Qt::Window, false);
            show();
            if (QWidget *parent = parentWidget(); parent && parent->layout()) {
                // The returning view may still have the size of the screen. Dropping the layout's
                // cached sizes and activating it fits the view into its pane at once.
                parent->layout()->invalidate();
                parent->layout()->activate();
            }
        }
        showFullScreenButton();
    }
    [[nodiscard]] bool isFullScreenView() const { return m_isFullScreen; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A narrow pane keeps play/pause, the time, mute and full screen, and lets the volume bar go first.
        const int needed = 12 + 5 * 4 + m_playPause->sizeHint().width() + m_time->sizeHint().width()
                           + m_mute->sizeHint().width() + m_fullScreen->sizeHint().width() + m_volume->minimumWidth();
        m_volume->setVisible(width() >= needed);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Outside full screen Escape goes on to QWidget like other keys.
        if (m_isFullScreen && event->key() == Qt::Key_Escape) {
            setFullScreen(false);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        // Closing the full-screen view puts it back; the view itself belongs to its pane.
        if (m_isFullScreen) {
            // Ignoring the event stops Qt from closing the widget.
            event->ignore();
            setFullScreen(false);
            return;
        }
        QWidget::closeEvent(event);
    }

private:
    // The path for seeks made by hand: besides moving the player it reports the new place in
    // seconds, so 1500 becomes 1.5. QtPlayback::seek() does not come through here and reports
    // nothing.
    void seekTo(int ms)
    {
        m_player->setPosition(ms);
        showTime();
        m_events->playbackSeekedByUser(double(ms) / 1000.0);
    }

    // Reads the state from the player rather than the button, so playing or pausing from outside
    // the view shows as well.
    void showPlaying()
    {
        const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
        m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        m_playPause->setToolTip(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
    }

    void showTime()
    {
        const qint64 length = m_player->duration();
        // An unknown length counts as zero.
        const double total = length > 0 ? double(length) / 1000.0 : 0.0;
        // A video played to its end stops on its last frame, a little short of its length (1.999 s of 2 s): the
        // end reads as the whole length, counted in whole seconds like the length itself.
        const bool ended = m_player->mediaStatus() == QMediaPlayer::EndOfMedia;
        // The first match wins: a held slider shows its own place, even after the end; no source
        // shows zero; an ended video shows its full length; otherwise the player's position
        // counts.
        const double at = m_position->isSliderDown()     ? m_position->sliderPosition() / 1000.0
                          : m_player->source().isEmpty() ? 0.0
                          : ended && length > 0          ? total
                                                         : m_player->position() / 1000.0;
        m_time->setText(mediamodule::clockText(at) + QStringLiteral(" / ") + mediamodule::clockText(total));
    }

    void showVolume()
    {
        const bool muted = m_audio->isMuted();
        m_mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
        m_mute->setToolTip(muted ? QStringLiteral("取消静音") : QStringLiteral("静音"));
        // A slider being dragged is left alone. Muting does not move it, so the level to return to
        // stays visible.
        if (!m_volume->isSliderDown())
            m_volume->setValue(qRound(m_audio->volume() * 100));
    }

    void showFullScreenButton()
    {
        m_fullScreen->setIcon(
            style()->standardIcon(m_isFullScreen ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
        m_fullScreen->setToolTip(m_isFullScreen ? QStringLiteral("退出全屏") : QStringLiteral("全屏"));
    }

    // Player and audio output are borrowed from QtPlayback's Private; the view does not delete
    // them.
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    mediamodule::PlaybackEvents *m_events;
    VideoFrameView *m_frame = nullptr;
    QSlider *m_position = nullptr;
    QToolButton *m_playPause = nullptr;
    QLabel *m_time = nullptr;
    QToolButton *m_mute = nullptr;
    QSlider *m_volume = nullptr;
    QToolButton *m_fullScreen = nullptr;
    bool m_isFullScreen = false;
};

} // namespace

// The view is held weakly because its parent widget owns it: if the parent deletes it, the pointer
// turns null and view() builds a new one.
struct QtPlayback::Private {
    QMediaPlayer player;
    QAudioOutput audio;
    QPointer<PlayerView> view;
};

QtPlayback::QtPlayback(mediamodule::PlaybackEvents *events) : m_events(events), d(std::make_unique<Private>())
{
    d->player.setAudioOutput(&d->audio);
    // Invalid media and errorOccurred both lead to playbackFailed(), so one bad source may be
    // reported twice.
    connect(&d->player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            m_events->playbackEnded();
        else if (status == QMediaPlayer::InvalidMedia)
            m_events->playbackFailed(d->player.errorString());
    });
    connect(&d->player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { m_events->playbackFailed(message); });
    // The stop at the end of a recording is passed on as false too, in addition to
    // playbackEnded().
    connect(&d->player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_events->playbackPlayingChanged(state == QMediaPlayer::PlayingState);
    });
}

QtPlayback::~QtPlayback()
{
    // The connections are still in place, so stopping a playing recording calls the events object
    // from here; it must still exist.
    d->player.stop();
}

// Builds the view on the first call and returns the same one later, when a different parent is
// ignored.
QWidget *QtPlayback::view(QWidget *parent)
{
    if (!d->view) {
        auto *view = new PlayerView(parent, &d->player, &d->audio, m_events);
        d->view = view;
        // Without this link to the frame's sink the player would have sound but nowhere to deliver
        // pictures.
        auto *frame = view->findChild<VideoFrameView *>();
        d->player.setVideoSink(frame->sink());
    }
    return d->view;
}

void QtPlayback::setSource(const QUrl &url)
{
    // Stopping first reports the end of playing while the old source is still set.
    d->player.stop();
    d->player.setSource(url);
}

QUrl QtPlayback::source() const
{
    return d->player.source();
}

void QtPlayback::play()
{
    d->player.play();
}

void QtPlayback::pause()
{
    d->player.pause();
}

bool QtPlayback::isPlaying() const
{
    return d->player.playbackState() == QMediaPlayer::PlayingState;
}

double QtPlayback::position() const
{
    return d->player.source().isEmpty() ? 0.0 : double(d->player.position()) / 1000.0;
}

double QtPlayback::duration() const
{
    const qint64 ms = d->player.duration();
    // An unknown length is NaN, which fails every ordered comparison, so callers have to test for
    // it.
    return ms > 0 ? double(ms) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

void QtPlayback::seek(double seconds)
{
    // NaN, infinities and negative times go to the start. Other times are rounded to whole
    // milliseconds: 1.2346 s becomes 1235. No upper limit is applied here.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    d->player.setPosition(qint64(std::llround(seconds * 1000.0)));
}

void QtPlayback::setVolume(double volume)
{
    // A value that is not finite counts as full volume; others are held between 0 and 1, so 1.5
    // gives 1 and -0.2 gives 0.
    d->audio.setVolume(float(qBound(0.0, std::isfinite(volume) ? volume : 1.0, 1.0)));
}

double QtPlayback::volume() const
{
    // The level is stored as float, so 0.8 comes back as roughly 0.80000001.
    return double(d->audio.volume());
}

void QtPlayback::setMuted(bool muted)
{
    d->audio.setMuted(muted);
}

bool QtPlayback::isMuted() const
{
    return d->audio.isMuted();
}

void QtPlayback::setFullScreen(bool fullScreen)
{
    // Without a view the request is dropped, not remembered for a view made later.
    if (d->view)
        d->view->setFullScreen(fullScreen);
}

bool QtPlayback::isFullScreen() const
{
    return d->view && d->view->isFullScreenView();
}
