// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/SlideShowSession.h"

#include "content/slides/VLMSlideShowDataEngine.h"
#include "core/models/MemberId.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

// Runs a slide show for the local member, as presenter or as viewer, and tells the view what to
// show. setCurrentSpeakID settles the role and asks the room for its last page. A presenter's page
// then comes from the deck, through selectPPTWithIndexPaths or a restore, while a viewer's comes
// from received records; both end in setBigImageViewWithURL. The deck and the room's answer may
// arrive in either order, so m_lastFileID and m_restorePending carry the restore between the two
// handlers.
Q_LOGGING_CATEGORY(lcSlides, "velmora.slides")

namespace {

// A viewer's counter names the page; a longer name is cut.
constexpr int kMaxPageNameChars = 40;

} // namespace

SlideShowSessionView::~SlideShowSessionView() = default;

SlideShowSession::SlideShowSession(SlideShowSessionView &view, QObject *parent) : QObject(parent), m_view(view)
{
    m_dateTimer.setInterval(1000);
    connect(&m_dateTimer, &QTimer::timeout, this, [this] { m_view.showElapsed(++m_pptTime); });
    // Elapsed time counts from construction. The other two timers start later: the deck refresh
    // when the local user presents, the image retry after a failed load.
    m_dateTimer.start();
    m_getFilesTimer.setInterval(20000);
    connect(&m_getFilesTimer, &QTimer::timeout, this, &SlideShowSession::getSlideList);
    m_pptTimer.setInterval(4000);
    connect(&m_pptTimer, &QTimer::timeout, this, &SlideShowSession::loadPPTImageAgain);
}

SlideShowSession::~SlideShowSession() = default;

bool SlideShowSession::isPresenter() const
{
    // Worked out afresh at each call from the speak id and the signed-in user, so a role change
    // takes effect as soon as m_currentSpeakID is stored. Without a user nobody presents.
    return m_user && m_user->usermodel() && MemberId::same(m_currentSpeakID, m_user->usermodel()->user_id);
}

QString SlideShowSession::roomId() const
{
    return m_live && m_live->liveInfo() ? m_live->liveInfo()->video.room_id : QString();
}

QString SlideShowSession::signedPath(const QString &path) const
{
    return path.isEmpty() || !m_user ? QString() : m_user->getCDNURLWithURL(path);
}

QString SlideShowSession::nextPageUrl(int index) const
{
    // Empty on the last page: with 5 pages, index 4 gives 5 < 5, which fails.
    return index + 1 < m_dataAry.size() ? signedPath(m_dataAry.at(index + 1).originpath) : QString();
}

SlideSync::PageKeys SlideShowSession::keysOf(const VLMSlideShowSlideModel &page) const
{
    // The path goes out already signed, because a viewer has no deck and loads the address just as
    // the record gives it.
    return {page.name, page._id, page.type, signedPath(page.originpath)};
}

void SlideShowSession::push(const QJsonObject &record)
{
    // Needs no null test: m_room starts as the none() object, and setRoom puts that back when
    // given null.
    m_room->socketSendPushMediaSyncWithRaw(record, roomId());
}

QString SlideShowSession::counterText() const
{
    // The presenter counts the deck's pages; a viewer, who has no deck, names the page the room shows.
    if (isPresenter())
        return m_selected && m_currentIndex >= 0 ? QStringLiteral("%1/%2").arg(m_currentIndex + 1).arg(m_dataAry.size())
                                                 : QString();
    if (m_shownUrl.isEmpty())
        return QString();
    // simplified() folds line breaks and runs of spaces before the cut, so the 40 characters are
    // spent on visible text.
    return m_pageState.value(QLatin1String(SlideSync::kPageName)).toString().simplified().left(kMaxPageNameChars);
}

bool SlideShowSession::playButtonShown() const
{
    // Hidden while the pen is on, so whatever changes m_penOn, m_selected or the role has to be
    // followed by updatePlayButton.
    return isPresenter() && m_selected && !m_selected->videoPaths().isEmpty() && !m_penOn;
}

void SlideShowSession::updateCounter()
{
    m_view.showCounter(counterText());
}

void SlideShowSession::updatePlayButton()
{
    m_view.showPlayButton(playButtonShown());
}

// ---- presenter and viewer ---------------------------------------------------------------------------------------

void SlideShowSession::setCurrentSpeakID(const QString &speakID)
{
    // Compared before the new id is stored; afterwards the two would be equal and no restore would
    // ever be armed.
    const bool changed = !MemberId::same(speakID, m_currentSpeakID);
    m_currentSpeakID = speakID;
    // Stopped for both roles and started again below only for a presenter, so a member who stops
    // presenting no longer polls for the deck.
    m_getFilesTimer.stop();
    const bool presenter = isPresenter();
    // A layout record that names the same presenter again (a re-join, a repeated record) asks the room again, but
    // the presenter's own page is restored only once each time the local user becomes the presenter.
    if (changed)
        m_restorePending = presenter;
    m_view.presenterChanged(presenter);
    if (presenter) {
        m_getFilesTimer.start();
        getSlideList();
    }
    // Comes after m_restorePending is set, since the handlers of the answer drop it while that
    // flag is false.
    m_room->socketSendPullLastSlidePageWithRoomid(roomId());
}

void SlideShowSession::getSlideList()
{
    const QString liveId = m_live && m_live->liveInfo() ? m_live->liveInfo()->video._id : QString();
    m_deckRequest = VLMSlideShowDataEngine::getSlideListWithControl(
        this, liveId, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error)
                return; // the deck stays as it was
            deckLoaded(SlideDeck::fromReply(reply));
        });
}

void SlideShowSession::deckLoaded(QList<VLMSlideShowSlideModel> deck)
{
    m_dataAry = std::move(deck);
    // The selected page keeps its selection where the deck still holds it (a refresh), wherever it moved to.
    if (m_selected) {
        // Pages are matched by _id and not by position. If a page is inserted ahead of the
        // selected one at index 2, the selection follows it to index 3, and m_selected takes the
        // fresh copy with its new name, path and videos. A page that has left the deck loses its
        // selection.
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
    m_view.deckChanged();
    updateCounter();
    if (!isPresenter())
        return;
    // Set when the room's answer came before the deck; the restore that had to wait is carried out
    // now.
    if (m_lastFileID) {
        updatePageWithLastID();
        return;
    }
    // Nothing to wait for from the room, and no page of this deck shown (a first load, or another deck started):
    // the presentation starts at the first page, for everyone.
    if (!m_restorePending && !m_selected)
        startAtFirstPage();
}

void SlideShowSession::startAtFirstPage()
{
    if (m_dataAry.isEmpty())
        return;
    m_view.selectThumbnail(0);
    selectPPTWithIndexPaths(0);
}

void SlideShowSession::selectPPTWithIndexPaths(int index)
{
    if (!isPresenter() || index < 0 || index >= m_dataAry.size())
        return;
    // Must run before m_selected changes: the close record it pushes carries the keys of the page
    // being left, not of the new one.
    closeBtnClick();
    m_view.clearStrokes();
    m_penOn = false;
    m_view.setPen(false);
    m_currentIndex = index;
    m_selected = m_dataAry.at(index);
    showBigImgeWithIndex(index);
    // The next page's address goes along so that viewers can preload it before the turn.
    push(SlideSync::pageRecord(keysOf(*m_selected), nextPageUrl(index)));
}

void SlideShowSession::turnBy(int step)
{
    if (!isPresenter())
        return;
    const int from = std::max(0, m_currentIndex);
    // Stays -1 when there is no page in that direction, and the key then does nothing: on the last
    // of 5 pages, 4 + 1 < 5 fails.
    int to = -1;
    if (step < 0 && from > 0)
        to = from - 1;
    else if (step > 0 && from + 1 < m_dataAry.size())
        to = from + 1;
    if (to >= 0 && to < m_dataAry.size()) {
        m_view.selectThumbnail(to);
        selectPPTWithIndexPaths(to);
    }
}

void SlideShowSession::updatePageWithLastID()
{
    if (!m_lastFileID || m_dataAry.isEmpty())
        return;
    // Taken out as it is read, so the wanted page is applied once. Left in place, it would pull
    // the presenter back to the old page at each deck refresh.
    const QString wanted = *std::exchange(m_lastFileID, std::nullopt);
    for (int i = 0; i < m_dataAry.size(); ++i) {
        if (m_dataAry.at(i)._id != wanted)
            continue;
        // Nothing is pushed on this path, as the id came from the room's own record. Only the
        // fallback to the first page below is news to the room.
        m_currentIndex = i;
        m_selected = m_dataAry.at(i);
        showBigImgeWithIndex(i);
        m_view.selectThumbnail(i);
        return;
    }
    // The room's page is not in this deck: start from the first page and tell the room.
    m_currentIndex = 0;
    m_selected = m_dataAry.first();
    showBigImgeWithIndex(0);
    m_view.selectThumbnail(0);
    push(SlideSync::pageRecord(keysOf(*m_selected), nextPageUrl(0)));
}

void SlideShowSession::closePPT()
{
    if (!isPresenter())
        return;
    // The room must hear that the presentation ends: while it rejoins, the slides stay.
    if (m_room->refuseWhileRejoining())
        return;
    m_dateTimer.stop();
    // Runs while the page is still selected, because the clear record needs its keys.
    sendRemoveLine();
    m_penOn = false;
    m_view.setPen(false);
    m_dataAry.clear();
    m_view.deckChanged();
    // Still able to push its close record here: it reads m_selected, which emptying m_dataAry does
    // not touch.
    closeBtnClick();
    m_shownUrl.clear();
    m_view.clearPageImage();
    m_room->socketSendPsuhLayout(QStringLiteral("normal"), std::nullopt);
}

void SlideShowSession::stop()
{
    // Closes the player without pushing a record itself, unlike closeBtnClick. It comes first,
    // while the rest of the state is still in place.
    videoClose();
    m_dataAry.clear();
    m_selected.reset();
    m_currentIndex = -1;
    m_view.deckChanged();
    m_shownUrl.clear();
    m_view.clearPageImage();
    updateCounter();
    m_getFilesTimer.stop();
    m_dateTimer.stop();
    m_pptTimer.stop();
}

// ---- the page image -----------------------------------------------------------------------------------------------

void SlideShowSession::showBigImgeWithIndex(int index)
{
    if (index < 0 || index >= m_dataAry.size())
        return;
    updatePlayButton();
    setBigImageViewWithURL(signedPath(m_dataAry.at(index).originpath), nextPageUrl(index));
    updateCounter();
}

void SlideShowSession::setBigImageViewWithURL(const QString &url, const QString &next)
{
    if (!next.isEmpty() && SlideSync::isWebUrl(next))
        m_view.preloadPageImage(next);
    // Drops the retries of the page shown before; a tick left over from it would put the old image
    // back over the new page.
    m_pptTimer.stop();
    m_retryUrl.clear();
    m_loadPPTCount = 1;
    setNormalPPTImageWithUrl(url);
}

void SlideShowSession::setNormalPPTImageWithUrl(const QString &url)
{
    // Stored before the view is called, because the view may report the result at once for a
    // cached image, and the report is matched against this URL.
    m_shownUrl = url;
    m_view.showPageImage(url);
}

void SlideShowSession::pageImageLoaded(const QString &url)
{
    // A late report for a page already left must not stop the retries of the page now shown.
    if (url == m_shownUrl)
        m_pptTimer.stop();
}

void SlideShowSession::pageImageFailed(const QString &url)
{
    // Tried again every few seconds, four times in all.
    if (url != m_shownUrl || m_pptTimer.isActive())
        return;
    m_retryUrl = url;
    m_pptTimer.start();
}

void SlideShowSession::loadPPTImageAgain()
{
    // The count starts at 1 for the first load. Ticks raise it to 2, 3 and 4, each loading again;
    // at 5 it goes back to 1 and the timer stops. The timer keeps running between the tries, so a
    // failure reported meanwhile does not start it anew.
    if (++m_loadPPTCount > 4) {
        m_loadPPTCount = 1;
        m_pptTimer.stop();
        return;
    }
    setNormalPPTImageWithUrl(m_retryUrl);
}

// ---- received records -----------------------------------------------------------------------------------------------

void SlideShowSession::updataViewWithCurrentSocketData(const QJsonObject &pageState)
{
    const QString page = pageState.value(QLatin1String(SlideSync::kPageFilePath)).toString();
    // Checked before anything is stored, so a refused record leaves the page, the video and the
    // strokes as they were.
    if (!SlideSync::isWebUrl(page)) {
        qCWarning(lcSlides) << "page state without an http(s) page image ignored";
        return;
    }
    m_pageState = pageState;
    updatePlayButton();
    const QString next = pageState.value(QLatin1String(SlideSync::kNextFilePath)).toString();
    // Stroke and video records repeat the page's address. The image is loaded again only if the
    // address differs or its image is not on show, which also gives a failed page a new set of
    // tries.
    if (page != m_shownUrl || !m_view.pageImageShown(page))
        setBigImageViewWithURL(page, next);
    else if (!next.isEmpty() && SlideSync::isWebUrl(next))
        m_view.preloadPageImage(next);
    updateCounter();
    applyMediaAndDrawing(pageState);
}

void SlideShowSession::updataViewWithLastSockerData(const QJsonObject &pageState)
{
    // Once per presenter change: a later answer (a repeated layout record) would take the presenter back to a page
    // the room showed before the presenter's own pushes reached it.
    if (!isPresenter() || !std::exchange(m_restorePending, false))
        return;
    qCInfo(lcSlides).noquote() << "restoring page" << QJsonDocument(pageState).toJson(QJsonDocument::Compact).left(512);
    m_pageState = pageState;
    // Read through a variant so that an id sent as a number works too: 17 becomes "17", where
    // toString() on the JSON value itself would give an empty text.
    m_lastFileID = pageState.value(QLatin1String(SlideSync::kPageFileId)).toVariant().toString();
    // Without a deck the id waits in m_lastFileID until deckLoaded picks it up.
    if (!m_dataAry.isEmpty())
        updatePageWithLastID();
    applyMediaAndDrawing(pageState);
}

void SlideShowSession::roomHasNoSlidePage()
{
    // The role is tested first, so an answer that reaches a viewer leaves the flag alone.
    if (!isPresenter() || !std::exchange(m_restorePending, false))
        return;
    if (!m_selected)
        startAtFirstPage(); // nothing without a deck yet: its load starts there
}

void SlideShowSession::applyMediaAndDrawing(const QJsonObject &record)
{
    // A record describes the page's whole overlay. One without a media object closes the video and
    // one without a draw object clears the strokes, so a stroke record also ends a video here. An
    // unknown status changes nothing.
    const QJsonValue media = record.value(QLatin1String(SlideSync::kPageMedia));
    if (!media.isObject()) {
        videoClose();
    } else {
        const QJsonObject m = media.toObject();
        const QString status = m.value(QLatin1String("status")).toString();
        const QString url = m.value(QLatin1String("url")).toString();
        // mediaRecord writes the seek as text, and numberFrom takes text as well as numbers.
        const std::optional<double> seek = SlideSync::numberFrom(m.value(QLatin1String("seek")));
        if (status == QLatin1String("close")) {
            videoClose();
        } else if ((status == QLatin1String("play") || status == QLatin1String("pause")) && loadVideo(url, seek)) {
            if (status == QLatin1String("play"))
                m_view.playVideo();
            else
                m_view.pauseVideo();
        }
    }
    const QJsonValue draw = record.value(QLatin1String(SlideSync::kPageDraw));
    if (!draw.isObject()) {
        m_view.clearStrokes();
        return;
    }
    const QString status = draw.toObject().value(QLatin1String("status")).toString();
    if (status == QLatin1String("draw"))
        m_view.showStrokes(draw.toObject().value(QLatin1String("lines")).toArray());
    else if (status == QLatin1String("clear"))
        m_view.clearStrokes();
}

// ---- pen ----------------------------------------------------------------------------------------------------------

void SlideShowSession::startPen()
{
    // Set before updatePlayButton, which reads it to hide the play button.
    m_penOn = true;
    m_view.setPen(true);
    updatePlayButton();
}

void SlideShowSession::endPen()
{
    m_penOn = false;
    m_view.setPen(false);
    sendRemoveLine();
    updatePlayButton();
}

void SlideShowSession::clearStrokes()
{
    sendRemoveLine();
}

void SlideShowSession::sendRemoveLine()
{
    // The local strokes go in any case; the room is told only by a presenter with a page selected.
    m_view.clearStrokes();
    if (m_selected && isPresenter())
        push(SlideSync::clearRecord(keysOf(*m_selected)));
}

void SlideShowSession::finishDrawWithLines(const QJsonArray &lines)
{
    if (m_selected && isPresenter())
        push(SlideSync::drawRecord(keysOf(*m_selected), lines));
}

// ---- video --------------------------------------------------------------------------------------------------------

void SlideShowSession::videoPlayBtnClick()
{
    if (!isPresenter() || !m_selected)
        return;
    // closeBtnClick brings the tools back once the video is closed.
    m_view.showPenTools(false);
    const QStringList paths = m_selected->videoPaths();
    if (paths.size() == 1)
        selectVideo(0);
    else
        m_view.chooseVideo(int(paths.size()));
}

void SlideShowSession::selectVideo(int index)
{
    if (!m_selected)
        return;
    const QStringList paths = m_selected->videoPaths();
    // The pick may come after a deck refresh has replaced m_selected with a copy that has fewer
    // videos.
    if (index < 0 || index >= paths.size())
        return;
    playVideoWithUrl(signedPath(paths.at(index)), 0.0);
}

bool SlideShowSession::loadVideo(const QString &url, const std::optional<double> &seekSecs)
{
    if (!SlideSync::isFetchable(url)) {
        qCWarning(lcSlides) << "page video not played: its address is neither https nor on this machine";
        return false;
    }
    // Precedes the source and the position, which need a player to act on.
    m_view.openVideo();
    m_videoOpen = true;
    // The same address is not set twice, so a run of play, pause and seek records steers one
    // player without reloading the video.
    if (url != m_currentVideoUrl) {
        m_currentVideoUrl = url;
        m_view.setVideoSource(url);
    }
    // Seconds become milliseconds, 12.5 giving 12500. With no seek, or a negative one, the
    // position is left alone.
    if (seekSecs && *seekSecs >= 0)
        m_view.setVideoPosition(static_cast<qint64>(*seekSecs * 1000.0));
    return true;
}

void SlideShowSession::playVideoWithUrl(const QString &url, const std::optional<double> &seekSecs)
{
    if (loadVideo(url, seekSecs))
        m_view.playVideo();
}

void SlideShowSession::videoPause()
{
    if (m_videoOpen)
        m_view.pauseVideo();
}

void SlideShowSession::dropPlayer()
{
    // Cleared before the view closes the player: if that triggers a "not playing" report,
    // videoPlayingChanged finds no address and pushes "close" instead of "pause".
    m_currentVideoUrl.clear();
    m_videoOpen = false;
    m_view.closeVideo();
}

void SlideShowSession::videoClose()
{
    if (m_videoOpen)
        dropPlayer();
}

void SlideShowSession::closeBtnClick()
{
    if (m_videoOpen) {
        dropPlayer();
        // The room closes it too, whether it was playing, paused or at its end: a viewer never keeps a frame of a
        // video the presenter has closed.
        if (isPresenter() && m_selected)
            pushMedia(QStringLiteral("close"));
    }
    if (isPresenter())
        m_view.showPenTools(true);
}

void SlideShowSession::videoPlayingChanged(bool playing)
{
    if (!isPresenter() || !m_selected)
        return;
    if (playing)
        pushMedia(QStringLiteral("play"));
    else
        pushMedia(m_currentVideoUrl.isEmpty() ? QStringLiteral("close") : QStringLiteral("pause"));
}

void SlideShowSession::videoEnded()
{
    // The end goes out as a pause, so viewers keep the video open until a close follows.
    if (isPresenter() && m_selected && !m_currentVideoUrl.isEmpty())
        pushMedia(QStringLiteral("pause"));
}

void SlideShowSession::pushMedia(const QString &status, std::optional<double> seekSecs)
{
    if (!m_selected)
        return;
    const SlideSync::PageKeys keys = keysOf(*m_selected);
    // Closing is sent as a bare page record, since receivers close the video when there is no
    // media object.
    if (status == QLatin1String("close")) {
        push(SlideSync::pageRecord(keys));
        return;
    }
    // An explicit seek wins, then the player's position, then 0. A position of 12700 ms gives
    // 12.7.
    const double seek = seekSecs ? *seekSecs : m_videoOpen ? double(m_view.videoPosition()) / 1000.0 : 0.0;
    push(SlideSync::mediaRecord(keys, m_currentVideoUrl, status, seek));
}

void SlideShowSession::seekVideo(qint64 ms)
{
    if (!m_videoOpen || !isPresenter())
        return;
    // The target is also handed to pushMedia below, so the record does not depend on how soon the
    // player reports its new position.
    m_view.setVideoPosition(ms);
    // A seek leaves the rate as it was, so no play or pause report carries it: the room gets it as a record of
    // its own, in the state the video is in.
    if (m_selected && !m_currentVideoUrl.isEmpty())
        pushMedia(m_view.videoPlaying() ? QStringLiteral("play") : QStringLiteral("pause"), double(ms) / 1000.0);
}
