// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMSlideShowViewController.h"

#include "content/slides/SlidePageImages.h"
#include "content/slides/VLMSlideShowDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/OverlaySpinner.h"
#include "platform/pagevideo/PageVideoPlayer.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

Q_LOGGING_CATEGORY(lcSlides, "velmora.slides")

namespace {

constexpr int kStripHeight = 120;
constexpr int kTopBarHeight = 0;
constexpr int kInfoMargin = 10;
// A viewer's counter names the page; a longer name is cut.
constexpr int kMaxPageNameChars = 40;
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

ConsoleSlideShow *VLMSlideShowViewController::makeForConsole(QWidget *console, VLMSocketManage &hub)
{
    PZSingleton *session = PZSingleton::getInstance();
    auto *pane = new VLMSlideShowViewController(console);
    pane->setRoom(&hub);
    hub.setSlideShowReceiver(pane);
    if (session->liveInfo()) {
        pane->setLiveInfo(*session->liveInfo());
        pane->setLiveID(session->liveInfo()->video._id);
    }
    if (session->usermodel())
        pane->setSelfUserModel(*session->usermodel());
    return pane;
}

VLMSlideShowViewController::VLMSlideShowViewController(QWidget *parent) : QWidget(parent)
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
    connect(m_videoPlayBtn, &QToolButton::clicked, this, &VLMSlideShowViewController::videoPlayBtnClick);
    m_playerView = new QWidget(m_pdfImageView);
    m_playerView->setObjectName(QStringLiteral("playerView"));
    m_playerView->hide();
    m_closeBtn = roundButton(m_playerView, QStringLiteral("closeVideo"), QStringLiteral("closeVideo"),
                             QStringLiteral("关闭视频"), 60);
    m_closeBtn->move(60, 40);
    connect(m_closeBtn, &QToolButton::clicked, this, &VLMSlideShowViewController::closeBtnClick);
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
    connect(m_seekSlider, &QSlider::sliderReleased, this, [this] { seekBySlider(m_seekSlider->value()); });
    connect(m_seekSlider, &QSlider::valueChanged, this, [this](int ms) {
        if (!m_seekSlider->isSliderDown())
            seekBySlider(ms);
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
        if (isPresenter() && row >= 0 && row != m_currentIndex)
            selectPPTWithIndexPaths(row);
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
    connect(m_closePPTBtn, &QToolButton::clicked, this, &VLMSlideShowViewController::closePPT);

    m_dateTimer.setInterval(1000);
    connect(&m_dateTimer, &QTimer::timeout, this, [this] {
        ++m_pptTime;
        m_dateLabel->setText(elapsedText(m_pptTime));
        placeInfoLabels();
    });
    m_dateTimer.start();
    m_getFilesTimer.setInterval(20000);
    connect(&m_getFilesTimer, &QTimer::timeout, this, &VLMSlideShowViewController::getSlideList);
    m_pptTimer.setInterval(4000);
    connect(&m_pptTimer, &QTimer::timeout, this, &VLMSlideShowViewController::loadPPTImageAgain);

    qApp->installEventFilter(this);
}

VLMSlideShowViewController::~VLMSlideShowViewController()
{
    qApp->removeEventFilter(this);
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

bool VLMSlideShowViewController::isPresenter() const
{
    return !m_currentSpeakID.isEmpty() && m_currentSpeakID == m_selfUser.user_id;
}

QString VLMSlideShowViewController::signedPath(const QString &path) const
{
    return path.isEmpty() ? QString() : PZSingleton::getInstance()->getCDNURLWithURL(path);
}

QString VLMSlideShowViewController::nextPageUrl(int index) const
{
    return index + 1 < m_dataAry.size() ? signedPath(m_dataAry.at(index + 1).originpath) : QString();
}

SlideSync::PageKeys VLMSlideShowViewController::keysOf(const VLMSlideShowSlideModel &page) const
{
    return {page.name, page._id, page.type, signedPath(page.originpath)};
}

void VLMSlideShowViewController::push(const QJsonObject &record)
{
    m_room->socketSendPushMediaSyncWithRaw(record, m_liveInfo.video.room_id);
}

// ---- presenter and viewer ---------------------------------------------------------------------------------------

void VLMSlideShowViewController::setCurrentSpeakID(const QString &speakID)
{
    const bool changed = speakID != m_currentSpeakID;
    m_currentSpeakID = speakID;
    m_getFilesTimer.stop();
    const bool presenter = isPresenter();
    // A layout record that names the same presenter again (a re-join, a repeated record) asks the room again, but
    // the presenter's own page is restored only once each time the local user becomes the presenter.
    if (changed)
        m_restorePending = presenter;
    m_stripOffset = presenter ? 0 : -kStripHeight;
    m_rightMenuView->setVisible(presenter);
    m_closeBtn->setVisible(presenter);
    m_playPauseBtn->setVisible(presenter);
    m_seekSlider->setVisible(presenter);
    m_closePPTBtn->setVisible(presenter);
    m_collectionView->setVisible(presenter);
    updatePlayButton();
    updateCounter();
    layoutPageView();
    if (presenter) {
        m_getFilesTimer.start();
        getSlideList();
    }
    m_room->socketSendPullLastSlidePageWithRoomid(m_liveInfo.video.room_id);
}

void VLMSlideShowViewController::getSlideList()
{
    m_deckRequest = VLMSlideShowDataEngine::getSlideListWithControl(
        this, m_liveID, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error)
                return; // the deck stays as it was
            deckLoaded(SlideDeck::fromReply(reply));
        });
}

void VLMSlideShowViewController::deckLoaded(QList<VLMSlideShowSlideModel> deck)
{
    m_dataAry = std::move(deck);
    // The selected page keeps its selection where the deck still holds it (a refresh), wherever it moved to.
    if (m_selected) {
        m_currentIndex = -1;
        for (int i = 0; i < m_dataAry.size(); ++i) {
            if (m_dataAry.at(i)._id == m_selected->_id) {
                m_currentIndex = i;
                m_selected = m_dataAry.at(i);
                break;
            }
        }
        if (m_currentIndex < 0)
            m_selected.reset();
    }
    reloadThumbnails();
    updateCounter();
    if (!isPresenter())
        return;
    if (m_lastFileID) {
        updatePageWithLastID();
        return;
    }
    // Nothing to wait for from the room, and no page of this deck shown (a first load, or another deck started):
    // the presentation starts at the first page, for everyone.
    if (!m_restorePending && !m_selected)
        startAtFirstPage();
}

void VLMSlideShowViewController::startAtFirstPage()
{
    if (m_dataAry.isEmpty())
        return;
    selectThumbnail(0);
    selectPPTWithIndexPaths(0);
}

void VLMSlideShowViewController::reloadThumbnails()
{
    // The strip is updated in place: rows keep their items, so a refresh keeps the strip's scroll position and
    // the selection; only rows whose page changed load their thumbnail again.
    const QSignalBlocker blocker(m_collectionView);
    const int scrolled = m_collectionView->horizontalScrollBar()->value();
    while (m_collectionView->count() > m_dataAry.size())
        delete m_collectionView->takeItem(m_collectionView->count() - 1);
    for (int row = 0; row < m_dataAry.size(); ++row) {
        const VLMSlideShowSlideModel &page = m_dataAry.at(row);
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
    const int row = m_currentIndex >= 0 && m_currentIndex < m_dataAry.size() ? m_currentIndex : -1;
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
    const QString path = m_dataAry.at(row).smallpath;
    SlidePageImages::shared()->load(signedPath(path), this, [this, row, path](const QImage &image, const QString &) {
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

void VLMSlideShowViewController::updatePlayButton()
{
    const bool show =
        isPresenter() && m_selected && !m_selected->videoPaths().isEmpty() && !m_pdfImageView->isCanDraw();
    m_videoPlayBtn->setVisible(show);
    if (show) {
        m_videoPlayBtn->raise();
        if (!m_playerView->isHidden())
            m_playerView->raise(); // a shown video keeps its own controls on top
    }
}

void VLMSlideShowViewController::updateCounter()
{
    // The presenter counts the deck's pages; a viewer, who has no deck, names the page the room shows.
    QString text;
    if (isPresenter()) {
        if (m_selected && m_currentIndex >= 0)
            text = QStringLiteral("%1/%2").arg(m_currentIndex + 1).arg(m_dataAry.size());
    } else if (!m_shownUrl.isEmpty()) {
        text = m_pageState.value(QLatin1String(SlideSync::kPageName)).toString().simplified().left(kMaxPageNameChars);
    }
    m_fileNameLabel->setText(text);
    m_fileNameLabel->setVisible(!text.isEmpty());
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
    const bool waiting = m_shownUrl.isEmpty();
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

void VLMSlideShowViewController::showBigImgeWithIndex(int index)
{
    if (index < 0 || index >= m_dataAry.size())
        return;
    updatePlayButton();
    setBigImageViewWithURL(signedPath(m_dataAry.at(index).originpath), nextPageUrl(index));
    updateCounter();
}

void VLMSlideShowViewController::setBigImageViewWithURL(const QString &url, const QString &next)
{
    if (!next.isEmpty() && SlideSync::isWebUrl(next))
        SlidePageImages::shared()->load(next, this, [](const QImage &, const QString &) {});
    m_pptTimer.stop();
    m_retryUrl.clear();
    m_loadPPTCount = 1;
    setNormalPPTImageWithUrl(url);
}

void VLMSlideShowViewController::setNormalPPTImageWithUrl(const QString &url)
{
    m_shownUrl = url;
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
        if (url != m_shownUrl)
            return; // another page is shown meanwhile
        if (image.isNull()) {
            HNQProgressHUD::showError(error, m_pdfImageView);
            if (!m_pptTimer.isActive()) {
                m_retryUrl = url;
                m_pptTimer.start();
            }
            return;
        }
        HNQProgressHUD::dismiss();
        m_pdfImageView->setImage(image);
        m_pdfImageView->setImageSize(image.size());
        m_pptTimer.stop();
    });
}

void VLMSlideShowViewController::loadPPTImageAgain()
{
    if (++m_loadPPTCount > 4) {
        m_loadPPTCount = 1;
        m_pptTimer.stop();
        return;
    }
    setNormalPPTImageWithUrl(m_retryUrl);
}

void VLMSlideShowViewController::selectPPTWithIndexPaths(int index)
{
    if (!isPresenter() || index < 0 || index >= m_dataAry.size())
        return;
    closeBtnClick();
    m_pdfImageView->removeAllLine();
    m_pdfImageView->setIsCanDraw(false);
    m_rightMenuView->closeDraw();
    m_currentIndex = index;
    m_selected = m_dataAry.at(index);
    showBigImgeWithIndex(index);
    push(SlideSync::pageRecord(keysOf(*m_selected), nextPageUrl(index)));
}

void VLMSlideShowViewController::updatePageWithLastID()
{
    if (!m_lastFileID || m_dataAry.isEmpty())
        return;
    const QString wanted = *std::exchange(m_lastFileID, std::nullopt);
    for (int i = 0; i < m_dataAry.size(); ++i) {
        if (m_dataAry.at(i)._id != wanted)
            continue;
        m_currentIndex = i;
        m_selected = m_dataAry.at(i);
        showBigImgeWithIndex(i);
        selectThumbnail(i);
        return;
    }
    // The room's page is not in this deck: start from the first page and tell the room.
    m_currentIndex = 0;
    m_selected = m_dataAry.first();
    showBigImgeWithIndex(0);
    selectThumbnail(0);
    push(SlideSync::pageRecord(keysOf(*m_selected), nextPageUrl(0)));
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
    const int from = std::max(0, m_currentIndex);
    int to = -1;
    if (key == Qt::Key_Left && from > 0)
        to = from - 1;
    else if (key == Qt::Key_Right && from + 1 < m_dataAry.size())
        to = from + 1;
    if (to >= 0 && to < m_dataAry.size()) {
        selectThumbnail(to);
        selectPPTWithIndexPaths(to);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- pen ----------------------------------------------------------------------------------------------------------

void VLMSlideShowViewController::actionWithType(int type, const QColor &value)
{
    switch (type) {
    case VLMRightMenuView::Start:
        m_pdfImageView->setIsCanDraw(true);
        m_videoPlayBtn->hide();
        break;
    case VLMRightMenuView::Close:
        m_pdfImageView->setIsCanDraw(false);
        sendRemoveLine();
        updatePlayButton();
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
        sendRemoveLine();
        break;
    default:
        break;
    }
}

void VLMSlideShowViewController::sendRemoveLine()
{
    m_pdfImageView->removeAllLine();
    if (m_selected && isPresenter())
        push(SlideSync::clearRecord(keysOf(*m_selected)));
}

void VLMSlideShowViewController::finishDrawWithLines(const QJsonArray &lines)
{
    if (m_selected && isPresenter())
        push(SlideSync::drawRecord(keysOf(*m_selected), lines));
}

void VLMSlideShowViewController::closePPT()
{
    if (!isPresenter())
        return;
    // The room must hear that the presentation ends: while it rejoins, the slides stay.
    if (m_room->refuseWhileRejoining())
        return;
    m_dateTimer.stop();
    sendRemoveLine();
    m_pdfImageView->setIsCanDraw(false);
    m_rightMenuView->closeDraw();
    m_dataAry.clear();
    reloadThumbnails();
    closeBtnClick();
    m_pdfImageView->setImage(QImage());
    m_shownUrl.clear();
    updatePlaceholder();
    m_room->socketSendPsuhLayout(QStringLiteral("normal"), std::nullopt);
}

void VLMSlideShowViewController::stop()
{
    videoClose();
    m_dataAry.clear();
    m_selected.reset();
    m_currentIndex = -1;
    reloadThumbnails();
    m_pdfImageView->setImage(QImage());
    m_pdfImageView->setImageSize(QSize());
    m_shownUrl.clear();
    updateCounter();
    updatePlaceholder();
    if (m_pdfImageView->isFullScreen())
        toggleFullScreen();
    m_getFilesTimer.stop();
    m_dateTimer.stop();
    m_pptTimer.stop();
}

// ---- received records -----------------------------------------------------------------------------------------------

void VLMSlideShowViewController::updataViewWithCurrentSocketData(const QJsonObject &pageState)
{
    const QString page = pageState.value(QLatin1String(SlideSync::kPageFilePath)).toString();
    if (!SlideSync::isWebUrl(page)) {
        qCWarning(lcSlides) << "page state without an http(s) page image ignored";
        return;
    }
    m_pageState = pageState;
    updatePlayButton();
    const QString next = pageState.value(QLatin1String(SlideSync::kNextFilePath)).toString();
    if (page != m_shownUrl || !SlidePageImages::shared()->cached(page) || m_pdfImageView->imageSize().isEmpty())
        setBigImageViewWithURL(page, next);
    else if (!next.isEmpty() && SlideSync::isWebUrl(next))
        SlidePageImages::shared()->load(next, this, [](const QImage &, const QString &) {});
    updateCounter();
    applyMediaAndDrawing(pageState);
}

void VLMSlideShowViewController::updataViewWithLastSockerData(const QJsonObject &pageState)
{
    // Once per presenter change: a later answer (a repeated layout record) would take the presenter back to a page
    // the room showed before the presenter's own pushes reached it.
    if (!isPresenter() || !std::exchange(m_restorePending, false))
        return;
    qCInfo(lcSlides).noquote() << "restoring page" << QJsonDocument(pageState).toJson(QJsonDocument::Compact).left(512);
    m_pageState = pageState;
    m_lastFileID = pageState.value(QLatin1String(SlideSync::kPageFileId)).toVariant().toString();
    if (!m_dataAry.isEmpty())
        updatePageWithLastID();
    applyMediaAndDrawing(pageState);
}

void VLMSlideShowViewController::roomHasNoSlidePage()
{
    if (!isPresenter() || !std::exchange(m_restorePending, false))
        return;
    if (!m_selected)
        startAtFirstPage(); // nothing without a deck yet: its load starts there
}

void VLMSlideShowViewController::applyMediaAndDrawing(const QJsonObject &record)
{
    const QJsonValue media = record.value(QLatin1String(SlideSync::kPageMedia));
    if (!media.isObject()) {
        videoClose();
    } else {
        const QJsonObject m = media.toObject();
        const QString status = m.value(QLatin1String("status")).toString();
        const QString url = m.value(QLatin1String("url")).toString();
        const std::optional<double> seek = SlideSync::numberFrom(m.value(QLatin1String("seek")));
        if (status == QLatin1String("close")) {
            videoClose();
        } else if ((status == QLatin1String("play") || status == QLatin1String("pause")) && loadVideo(url, seek)) {
            if (status == QLatin1String("play"))
                m_player->play();
            else
                m_player->pause();
        }
    }
    const QJsonValue draw = record.value(QLatin1String(SlideSync::kPageDraw));
    if (!draw.isObject()) {
        m_pdfImageView->removeAllLine();
        return;
    }
    const QString status = draw.toObject().value(QLatin1String("status")).toString();
    if (status == QLatin1String("draw"))
        m_pdfImageView->setLines(draw.toObject().value(QLatin1String("lines")).toArray());
    else if (status == QLatin1String("clear"))
        m_pdfImageView->removeAllLine();
}

// ---- video --------------------------------------------------------------------------------------------------------

void VLMSlideShowViewController::videoPlayBtnClick()
{
    if (!isPresenter() || !m_selected)
        return;
    m_rightMenuView->hide();
    const QStringList paths = m_selected->videoPaths();
    if (paths.size() == 1) {
        selectVideo(0);
        return;
    }
    delete m_videoMenu;
    m_videoMenu = new QMenu(this);
    for (int i = 0; i < paths.size(); ++i)
        m_videoMenu->addAction(QString::asprintf("第%d个视频", i + 1), this, [this, i] { selectVideo(i); });
    m_videoMenu->popup(m_videoPlayBtn->mapToGlobal(QPoint(64, 128)));
}

void VLMSlideShowViewController::selectVideo(int index)
{
    if (!m_selected)
        return;
    const QStringList paths = m_selected->videoPaths();
    if (index < 0 || index >= paths.size())
        return;
    playVideoWithUrl(signedPath(paths.at(index)), 0.0);
}

bool VLMSlideShowViewController::loadVideo(const QString &url, const std::optional<double> &seekSecs)
{
    if (!SlideSync::isFetchable(url)) {
        qCWarning(lcSlides) << "page video not played: its address is neither https nor on this machine";
        return false;
    }
    m_playerView->show();
    m_playerView->raise();
    if (!m_player) {
        m_player = std::make_unique<pagevideo::PageVideoPlayer>(m_playerView);
        m_player->view()->show();
        m_player->view()->lower(); // under the controls
        connect(m_player.get(), &pagevideo::PageVideoPlayer::playingChanged, this,
                &VLMSlideShowViewController::playerStateChanged);
        connect(m_player.get(), &pagevideo::PageVideoPlayer::durationChanged, this, [this](qint64 ms) {
            const QSignalBlocker blocker(m_seekSlider);
            m_seekSlider->setRange(0, static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
        });
        connect(m_player.get(), &pagevideo::PageVideoPlayer::positionChanged, this,
                &VLMSlideShowViewController::showPlayerPosition);
        connect(m_player.get(), &pagevideo::PageVideoPlayer::ended, this, [this] {
            if (isPresenter() && m_selected && !m_currentVideoUrl.isEmpty())
                pushMedia(QStringLiteral("pause"));
        });
    }
    layoutPlayerView();
    if (url != m_currentVideoUrl || m_player->source().isEmpty()) {
        m_currentVideoUrl = url;
        m_player->setSource(QUrl(url));
    }
    if (seekSecs && *seekSecs >= 0)
        m_player->setPosition(static_cast<qint64>(*seekSecs * 1000.0));
    return true;
}

void VLMSlideShowViewController::playVideoWithUrl(const QString &url, const std::optional<double> &seekSecs)
{
    if (loadVideo(url, seekSecs))
        m_player->play();
}

void VLMSlideShowViewController::videoPause()
{
    if (!m_player)
        return;
    m_playerView->show();
    m_player->pause();
}

void VLMSlideShowViewController::dropPlayer()
{
    m_currentVideoUrl.clear();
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

void VLMSlideShowViewController::videoClose()
{
    if (!m_player)
        return;
    dropPlayer();
}

void VLMSlideShowViewController::closeBtnClick()
{
    if (m_player) {
        const bool wasPlaying = m_player->isPlaying();
        dropPlayer();
        // A playing video that closes tells the room; a paused one keeps its frame on the viewers.
        if (wasPlaying && isPresenter() && m_selected)
            pushMedia(QStringLiteral("close"));
    }
    if (isPresenter()) {
        m_rightMenuView->show();
        m_rightMenuView->raise();
    }
}

void VLMSlideShowViewController::showPlayPauseState(bool playing)
{
    ButtonStyle::setPicture(m_playPauseBtn, playing ? QStringLiteral("videoPause") : QStringLiteral("视频播放"),
                            playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void VLMSlideShowViewController::playerStateChanged(bool playing)
{
    showPlayPauseState(playing);
    if (!isPresenter() || !m_selected)
        return;
    if (playing)
        pushMedia(QStringLiteral("play"));
    else
        pushMedia(m_currentVideoUrl.isEmpty() ? QStringLiteral("close") : QStringLiteral("pause"));
}

void VLMSlideShowViewController::pushMedia(const QString &status, std::optional<double> seekSecs)
{
    if (!m_selected)
        return;
    const SlideSync::PageKeys keys = keysOf(*m_selected);
    if (status == QLatin1String("close")) {
        push(SlideSync::pageRecord(keys));
        return;
    }
    const double seek = seekSecs ? *seekSecs : m_player ? m_player->position() / 1000.0 : 0.0;
    push(SlideSync::mediaRecord(keys, m_currentVideoUrl, status, seek));
}

void VLMSlideShowViewController::seekBySlider(int ms)
{
    if (!m_player || !isPresenter())
        return;
    m_player->setPosition(ms);
    // A seek leaves the rate as it was, so no play or pause report carries it: the room gets it as a record of
    // its own, in the state the video is in.
    if (m_selected && !m_currentVideoUrl.isEmpty())
        pushMedia(m_player->isPlaying() ? QStringLiteral("play") : QStringLiteral("pause"), ms / 1000.0);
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
    LiveConsole *open = PZSingleton::getInstance()->mainVideoViewVC();
    QWidget *console = open ? open->consoleView() : nullptr;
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
