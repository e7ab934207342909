// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMSlideShowViewController.h"

#include "content/slides/SlidePageImages.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/OverlaySpinner.h"
#include "platform/pagevideo/PageVideoPlayer.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int kStripHeight = 120;
constexpr int kTopBarHeight = 0;
constexpr int kInfoMargin = 10;
// Each thumbnail row keeps the path of the page image it shows.
constexpr int kThumbnailPathRole = Qt::UserRole + 1;

QToolButton *roundButton(QWidget *parent, const QString &name, const QString &image, const QString &toolTip, int size)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(size, size);
    ButtonStyle::filled(b, QColor(0, 0, 0, 128), Qt::white, size / 2);
    ButtonStyle::setPicture(b, image, toolTip);
    b->setIconSize(QSize(size / 2, size / 2));
    return b;
}

} // namespace

ConsoleSlideShow *VLMSlideShowViewController::makeForConsole(QWidget *console, VLMSocketManage &hub, LiveContext &live,
                                                             UserSession &user)
{
    auto *pane = new VLMSlideShowViewController(console);
    pane->m_session->setRoom(&hub);
    pane->m_session->setLive(&live);
    pane->m_session->setUserSession(&user);
    hub.setSlideShowReceiver(pane->m_session.get());
    pane->m_fullScreenHost = console;
    return pane;
}

VLMSlideShowViewController::VLMSlideShowViewController(QWidget *parent)
    : QWidget(parent), m_session(std::make_unique<SlideShowSession>(static_cast<SlideShowSessionView &>(*this)))
{
    setObjectName(QStringLiteral("VLMSlideShowViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    setPalette(p);

    m_pdfImageView = new VLMPDFImageView(this);
    m_pdfImageView->setDelegate(this);
    m_pdfImageView->setFullScreenToggle([this] { toggleFullScreen(); });

    m_videoPlayBtn = roundButton(m_pdfImageView, QStringLiteral("videoPlayBtn"), QStringLiteral("视频播放"),
                                 QStringLiteral("播放视频"), 80);
    m_videoPlayBtn->hide();
    connect(m_videoPlayBtn, &QToolButton::clicked, this, [this] { m_session->videoPlayBtnClick(); });
    m_playerView = new QWidget(m_pdfImageView);
    m_playerView->setObjectName(QStringLiteral("playerView"));
    m_playerView->hide();
    m_closeBtn = roundButton(m_playerView, QStringLiteral("closeVideo"), QStringLiteral("closeVideo"),
                             QStringLiteral("关闭视频"), 60);
    m_closeBtn->move(60, 40);
    connect(m_closeBtn, &QToolButton::clicked, this, [this] { m_session->closeBtnClick(); });
    m_playPauseBtn = roundButton(m_playerView, QStringLiteral("playPauseBtn"), QStringLiteral("视频播放"),
                                 QStringLiteral("播放"), 60);
    connect(m_playPauseBtn, &QToolButton::clicked, this, [this] {
        // Every change of the player is pushed by the player's own report.
        if (!m_player)
            return;
        if (m_player->isPlaying())
            m_player->pause();
        else
            m_player->play();
    });
    m_seekSlider = new QSlider(Qt::Horizontal, m_playerView);
    m_seekSlider->setObjectName(QStringLiteral("seekSlider"));
    m_seekSlider->setFocusPolicy(Qt::NoFocus);
    m_seekSlider->setToolTip(QStringLiteral("播放进度"));
    m_seekSlider->setRange(0, 0);
    m_seekSlider->setSingleStep(1000);
    m_seekSlider->setPageStep(5000);
    // Dragging moves the video once, where the handle is let go; a click or a key moves it at once.
    connect(m_seekSlider, &QSlider::sliderReleased, this, [this] { m_session->seekVideo(m_seekSlider->value()); });
    connect(m_seekSlider, &QSlider::valueChanged, this, [this](int ms) {
        if (!m_seekSlider->isSliderDown())
            m_session->seekVideo(ms);
    });

    m_rightMenuView = new VLMRightMenuView(this);
    m_rightMenuView->setDelegate(this);
    m_rightMenuView->hide();

    m_collectionView = new QListWidget(this);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setViewMode(QListView::IconMode);
    m_collectionView->setFlow(QListView::LeftToRight);
    m_collectionView->setWrapping(false);
    m_collectionView->setMovement(QListView::Static);
    m_collectionView->setIconSize(QSize(128, 72));
    m_collectionView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_collectionView->setStyleSheet(QStringLiteral("QListWidget { background: rgb(30,30,30); color: white; }"
                                                   "QListWidget::item { border: 2px solid white; }"
                                                   "QListWidget::item:selected { border: 2px solid rgb(0,148,140); }"));
    connect(m_collectionView, &QListWidget::currentRowChanged, this, [this](int row) {
        // A click or the list's own arrow keys; selections made here are made with the signals blocked.
        if (isPresenter() && row >= 0 && row != m_session->currentIndex())
            m_session->selectPPTWithIndexPaths(row);
    });

    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    m_dateLabel = new QLabel(elapsedText(0), this);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    for (QLabel *label : {m_fileNameLabel, m_dateLabel})
        label->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,128); padding: 2px 6px;"));
    m_fileNameLabel->setTextFormat(Qt::PlainText); // a viewer's counter shows a page name from the room
    m_fileNameLabel->hide(); // until there is a page to count

    // Until the first page shows: a spinner and "加载中" on the grey page view.
    m_placeholder = new QWidget(m_pdfImageView);
    m_placeholder->setObjectName(QStringLiteral("pagePlaceholder"));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholderSpinner = new OverlaySpinner(m_placeholder);
    auto *loading = new QLabel(QStringLiteral("加载中"), m_placeholder);
    loading->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    auto *column = new QVBoxLayout(m_placeholder);
    column->addWidget(m_placeholderSpinner, 0, Qt::AlignHCenter);
    column->addWidget(loading, 0, Qt::AlignHCenter);
    m_closePPTBtn = new QToolButton(this);
    m_closePPTBtn->setObjectName(QStringLiteral("closePPT"));
    m_closePPTBtn->setText(QStringLiteral("结束演讲"));
    m_closePPTBtn->setFocusPolicy(Qt::NoFocus);
    m_closePPTBtn->hide();
    connect(m_closePPTBtn, &QToolButton::clicked, this, [this] { m_session->closePPT(); });

    qApp->installEventFilter(this);
}

VLMSlideShowViewController::~VLMSlideShowViewController()
{
    qApp->removeEventFilter(this);
    m_session.reset();
    if (m_player)
        m_player->disconnect(this);
    // A page view shown full screen lives in the console: it goes with the pane.
    if (m_pdfImageView && m_pdfImageView->parent() != this)
        delete m_pdfImageView;
}

QString VLMSlideShowViewController::elapsedText(int seconds)
{
    return QString::asprintf("用时:%02d-%02d", seconds / 60, seconds % 60);
}

void VLMSlideShowViewController::stop()
{
    m_session->stop();
    m_pdfImageView->setImageSize(QSize());
    if (m_pdfImageView->isFullScreen())
        toggleFullScreen();
}

// ---- deck, counter and page ---------------------------------------------------------------------------------------

void VLMSlideShowViewController::presenterChanged(bool presenter)
{
    m_stripOffset = presenter ? 0 : -kStripHeight;
    m_rightMenuView->setVisible(presenter);
    m_closeBtn->setVisible(presenter);
    m_playPauseBtn->setVisible(presenter);
    m_seekSlider->setVisible(presenter);
    m_closePPTBtn->setVisible(presenter);
    m_collectionView->setVisible(presenter);
    showPlayButton(m_session->playButtonShown());
    showCounter(m_session->counterText());
    layoutPageView();
}

void VLMSlideShowViewController::deckChanged()
{
    // The strip is updated in place: rows keep their items, so a refresh keeps the strip's scroll position and
    // the selection; only rows whose page changed load their thumbnail again.
    const QList<VLMSlideShowSlideModel> &deck = m_session->dataAry();
    const QSignalBlocker blocker(m_collectionView);
    const int scrolled = m_collectionView->horizontalScrollBar()->value();
    while (m_collectionView->count() > deck.size())
        delete m_collectionView->takeItem(m_collectionView->count() - 1);
    for (int row = 0; row < deck.size(); ++row) {
        const VLMSlideShowSlideModel &page = deck.at(row);
        QListWidgetItem *item = m_collectionView->item(row);
        if (!item) {
            item = new QListWidgetItem(m_collectionView);
            item->setSizeHint(QSize(140, 100));
        }
        item->setText(page.orderNumber);
        if (item->data(kThumbnailPathRole).toString() != page.smallpath) {
            item->setData(kThumbnailPathRole, page.smallpath);
            item->setIcon(QIcon());
        }
        if (item->icon().isNull())
            loadThumbnail(row);
    }
    const int current = m_session->currentIndex();
    const int row = current >= 0 && current < deck.size() ? current : -1;
    if (m_collectionView->currentRow() != row) {
        if (row < 0)
            m_collectionView->setCurrentRow(-1);
        else
            selectThumbnail(row);
    }
    m_collectionView->horizontalScrollBar()->setValue(scrolled);
}

void VLMSlideShowViewController::loadThumbnail(int row)
{
    const QString path = m_session->dataAry().at(row).smallpath;
    SlidePageImages::shared()->load(
        m_session->signedPath(path), this, [this, row, path](const QImage &image, const QString &) {
            // The strip may have changed meanwhile: only the row still showing that page takes the image.
            QListWidgetItem *item = m_collectionView->item(row);
            if (image.isNull() || !item || item->data(kThumbnailPathRole).toString() != path)
                return;
            item->setIcon(QIcon(QPixmap::fromImage(image.scaled(QSize(128, 72), Qt::KeepAspectRatio))));
        });
}

void VLMSlideShowViewController::selectThumbnail(int index)
{
    // Selected without scrolling the strip: the presenter may have scrolled it elsewhere.
    const QSignalBlocker blocker(m_collectionView);
    const int scrolled = m_collectionView->horizontalScrollBar()->value();
    m_collectionView->setCurrentRow(index);
    m_collectionView->horizontalScrollBar()->setValue(scrolled);
}

void VLMSlideShowViewController::showPlayButton(bool shown)
{
    m_videoPlayBtn->setVisible(shown);
    if (shown) {
        m_videoPlayBtn->raise();
        if (!m_playerView->isHidden())
            m_playerView->raise(); // a shown video keeps its own controls on top
    }
}

void VLMSlideShowViewController::showCounter(const QString &text)
{
    m_fileNameLabel->setText(text);
    m_fileNameLabel->setVisible(!text.isEmpty());
    placeInfoLabels();
}

void VLMSlideShowViewController::showElapsed(int seconds)
{
    m_dateLabel->setText(elapsedText(seconds));
    placeInfoLabels();
}

void VLMSlideShowViewController::placeInfoLabels()
{
    // Counter, then elapsed time, side by side at the top left: each as wide as its text, whatever it says.
    m_fileNameLabel->adjustSize();
    m_dateLabel->adjustSize();
    m_fileNameLabel->move(kInfoMargin, kInfoMargin);
    const int dateLeft =
        m_fileNameLabel->isVisibleTo(this) ? m_fileNameLabel->geometry().right() + 1 + kInfoMargin : kInfoMargin;
    m_dateLabel->move(dateLeft, kInfoMargin);
}

void VLMSlideShowViewController::updatePlaceholder()
{
    const bool waiting = m_session->shownImageUrl().isEmpty();
    m_placeholder->setVisible(waiting);
    if (!waiting) {
        m_placeholderSpinner->stopAnimation();
        return;
    }
    m_placeholderSpinner->startAnimation();
    m_placeholder->adjustSize();
    m_placeholder->move((m_pdfImageView->width() - m_placeholder->width()) / 2,
                        (m_pdfImageView->height() - m_placeholder->height()) / 2);
    m_placeholder->raise();
}

void VLMSlideShowViewController::showPageImage(const QString &url)
{
    updatePlaceholder();
    if (const QImage *image = SlidePageImages::shared()->cached(url)) {
        // A page seen before (or preloaded) shows at once.
        m_pdfImageView->setImage(*image);
        m_pdfImageView->setImageSize(image->size());
        return;
    }
    // The placeholder while the page loads; strokes wait for the new page's size.
    m_pdfImageView->setImage(QImage());
    m_pdfImageView->setImageSize(QSize());
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), m_pdfImageView);
    SlidePageImages::shared()->load(url, this, [this, url](const QImage &image, const QString &error) {
        if (url != m_session->shownImageUrl())
            return; // another page is shown meanwhile
        if (image.isNull()) {
            HNQProgressHUD::showError(error, m_pdfImageView);
            m_session->pageImageFailed(url);
            return;
        }
        HNQProgressHUD::dismiss();
        m_pdfImageView->setImage(image);
        m_pdfImageView->setImageSize(image.size());
        m_session->pageImageLoaded(url);
    });
}

bool VLMSlideShowViewController::pageImageShown(const QString &url) const
{
    return SlidePageImages::shared()->cached(url) && !m_pdfImageView->imageSize().isEmpty();
}

void VLMSlideShowViewController::preloadPageImage(const QString &url)
{
    SlidePageImages::shared()->load(url, this, [](const QImage &, const QString &) {});
}

void VLMSlideShowViewController::clearPageImage()
{
    m_pdfImageView->setImage(QImage());
    updatePlaceholder();
}

bool VLMSlideShowViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isPresenter())
        return QWidget::eventFilter(watched, event);
    // A key press reaches the filter once for each widget it travels through: act on its first receiver only (the
    // focus widget, or a window when nothing has the focus). The press always goes on to its receiver.
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    if ((focus && widget != focus) || (!focus && !widget->isWindow()) || m_collectionView->hasFocus())
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Left)
        m_session->turnBy(-1);
    else if (key == Qt::Key_Right)
        m_session->turnBy(1);
    return QWidget::eventFilter(watched, event);
}

// ---- pen ----------------------------------------------------------------------------------------------------------

void VLMSlideShowViewController::actionWithType(int type, const QColor &value)
{
    switch (type) {
    case VLMRightMenuView::Start:
        m_session->startPen();
        break;
    case VLMRightMenuView::Close:
        m_session->endPen();
        break;
    case VLMRightMenuView::Bold:
        m_pdfImageView->setLineWidth(6);
        break;
    case VLMRightMenuView::Middle:
        m_pdfImageView->setLineWidth(4);
        break;
    case VLMRightMenuView::Thin:
        m_pdfImageView->setLineWidth(2);
        break;
    case VLMRightMenuView::Colour:
        m_pdfImageView->setLineColor(value);
        break;
    case VLMRightMenuView::Clear:
        m_session->clearStrokes();
        break;
    default:
        break;
    }
}

void VLMSlideShowViewController::setPen(bool on)
{
    m_pdfImageView->setIsCanDraw(on);
    if (!on)
        m_rightMenuView->closeDraw();
}

void VLMSlideShowViewController::showPenTools(bool shown)
{
    m_rightMenuView->setVisible(shown);
    if (shown)
        m_rightMenuView->raise();
}

// ---- video --------------------------------------------------------------------------------------------------------

void VLMSlideShowViewController::chooseVideo(int count)
{
    delete m_videoMenu;
    m_videoMenu = new QMenu(this);
    for (int i = 0; i < count; ++i)
        m_videoMenu->addAction(QString::asprintf("第%d个视频", i + 1), this, [this, i] { m_session->selectVideo(i); });
    m_videoMenu->popup(m_videoPlayBtn->mapToGlobal(QPoint(64, 128)));
}

void VLMSlideShowViewController::openVideo()
{
    m_playerView->show();
    m_playerView->raise();
    if (!m_player) {
        m_player = std::make_unique<pagevideo::PageVideoPlayer>(m_playerView);
        m_player->view()->show();
        m_player->view()->lower(); // under the controls
        connect(m_player.get(), &pagevideo::PageVideoPlayer::playingChanged, this, [this](bool playing) {
            showPlayPauseState(playing);
            m_session->videoPlayingChanged(playing);
        });
        connect(m_player.get(), &pagevideo::PageVideoPlayer::durationChanged, this, [this](qint64 ms) {
            const QSignalBlocker blocker(m_seekSlider);
            m_seekSlider->setRange(0, static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
        });
        connect(m_player.get(), &pagevideo::PageVideoPlayer::positionChanged, this,
                &VLMSlideShowViewController::showPlayerPosition);
        connect(m_player.get(), &pagevideo::PageVideoPlayer::ended, this, [this] { m_session->videoEnded(); });
    }
    layoutPlayerView();
}

void VLMSlideShowViewController::setVideoSource(const QString &url)
{
    if (m_player)
        m_player->setSource(QUrl(url));
}

void VLMSlideShowViewController::setVideoPosition(qint64 ms)
{
    if (m_player)
        m_player->setPosition(ms);
}

void VLMSlideShowViewController::playVideo()
{
    if (m_player)
        m_player->play();
}

void VLMSlideShowViewController::pauseVideo()
{
    if (!m_player)
        return;
    m_playerView->show();
    m_player->pause();
}

bool VLMSlideShowViewController::videoPlaying() const
{
    return m_player && m_player->isPlaying();
}

qint64 VLMSlideShowViewController::videoPosition() const
{
    return m_player ? m_player->position() : 0;
}

void VLMSlideShowViewController::closeVideo()
{
    if (m_player) {
        m_player->disconnect(this);
        m_player->pause();
        m_player.reset();
    }
    const QSignalBlocker blocker(m_seekSlider);
    m_seekSlider->setRange(0, 0);
    showPlayPauseState(false);
    m_playerView->hide();
}

void VLMSlideShowViewController::showPlayPauseState(bool playing)
{
    ButtonStyle::setPicture(m_playPauseBtn, playing ? QStringLiteral("videoPause") : QStringLiteral("视频播放"),
                            playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void VLMSlideShowViewController::showPlayerPosition(qint64 ms)
{
    if (m_seekSlider->isSliderDown())
        return; // the presenter is dragging it
    const QSignalBlocker blocker(m_seekSlider);
    m_seekSlider->setValue(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

// ---- layout -------------------------------------------------------------------------------------------------------

void VLMSlideShowViewController::toggleFullScreen()
{
    QWidget *console = m_fullScreenHost;
    if (!m_pdfImageView->isFullScreen() && console) {
        m_pdfImageView->setParent(console);
        m_pdfImageView->setGeometry(console->rect());
        m_pdfImageView->raise();
        m_pdfImageView->show();
        m_pdfImageView->setIsFullScreen(true);
    } else if (m_pdfImageView->isFullScreen()) {
        m_pdfImageView->setParent(this);
        m_pdfImageView->lower();
        m_pdfImageView->show();
        m_pdfImageView->setIsFullScreen(false);
        layoutPageView();
    }
    layoutPlayerView();
}

void VLMSlideShowViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPageView();
}

void VLMSlideShowViewController::layoutPageView()
{
    const int stripTop = height() - kStripHeight - m_stripOffset;
    m_collectionView->setGeometry(0, stripTop, width(), kStripHeight);
    if (!m_pdfImageView->isFullScreen())
        m_pdfImageView->setGeometry(0, kTopBarHeight, width(), std::max(0, std::min(stripTop, height())));
    layoutPlayerView();
    m_videoPlayBtn->move((m_pdfImageView->width() - 80) / 2, (m_pdfImageView->height() - 80) / 2);
    updatePlaceholder();
    placeInfoLabels();
    m_closePPTBtn->adjustSize();
    m_closePPTBtn->move(width() - m_closePPTBtn->width() - 10, 10);
    // The pen tools sit between "结束演讲" and the thumbnail strip, in the middle of that band when it is tall
    // enough, else from its top: on a small console they never cover the end button and the strip as little as can be.
    constexpr int kMenuHeight = 250;
    const int bandTop = (m_closePPTBtn->isVisibleTo(this) ? m_closePPTBtn->geometry().bottom() + 1 : 0) + 6;
    const int bandBottom = std::min(stripTop, height()) - 6;
    const int menuTop = std::max(bandTop, bandTop + (bandBottom - bandTop - kMenuHeight) / 2);
    m_rightMenuView->setGeometry(width() - 10 - 60, menuTop, 60, kMenuHeight);
    for (QWidget *top : {static_cast<QWidget *>(m_fileNameLabel), static_cast<QWidget *>(m_dateLabel),
                         static_cast<QWidget *>(m_closePPTBtn), static_cast<QWidget *>(m_rightMenuView)})
        top->raise();
}

void VLMSlideShowViewController::layoutPlayerView()
{
    // The video fills the player view; its controls lie over it: the close button at the top left, play and pause
    // and the position slider along the bottom.
    m_playerView->setGeometry(m_pdfImageView->rect());
    if (m_player && m_player->view())
        m_player->view()->setGeometry(m_playerView->rect());
    const int controlsTop = std::max(0, m_playerView->height() - 100);
    m_playPauseBtn->move(60, controlsTop);
    const int sliderLeft = 60 + m_playPauseBtn->width() + 20;
    m_seekSlider->setGeometry(sliderLeft, controlsTop + (m_playPauseBtn->height() - 24) / 2,
                              std::max(0, m_playerView->width() - sliderLeft - 60), 24);
}
