// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// velmora-shots: takes the README's pictures of the client. It runs the whole client (the same composition root as
// the velmora program) against the demo's stand-in and drives it as a person would: it logs in by "scanning" the QR
// code through the stand-in's test controls, creates a live on the company page, opens it, opens a live with a
// second member (its own client in a child process, which accepts the host's invitation to the stage), starts a
// deck and draws on it, opens a recording, and logs out and in again as a viewer without a company. Each step waits
// for the state it shows (a page loaded, a member listed, frames arriving) and fails with what it waited for.
//
// The settings (every host pointing at the stand-in) come from the settings folder the calling script prepared
// (see scripts/screenshots.sh). Pictures go to --out as JPEG files, scaled down to --width pixels at most.
#include "app/AppRoot.h"
#include "catalog/company/VLMMyCreatLiveController.h"
#include "catalog/create/VLMCreateLiveViewController.h"
#include "catalog/create/VLMDiseaseViewController.h"
#include "catalog/create/VLMInputTxtController.h"
#include "catalog/create/VLMSelectDateController.h"
#include "catalog/home/VLMLiveListViewController.h"
#include "catalog/home/VLMLogoutoutView.h"
#include "catalog/lists/VLMLiveListModel.h"
#include "catalog/lists/VLMLiveListNowViewController.h"
#include "catalog/lists/VLMLiveListTabs.h"
#include "console/VLMMainViewController.h"
#include "console/chat/VLMChatViewController.h"
#include "console/menu/VLMMenuItems.h"
#include "console/online/VLMOnlineUserCellView.h"
#include "console/online/VLMOnlineUserViewController.h"
#include "console/stage/VLMOnlineUserListModel.h"
#include "console/wall/VLMLiveDisplayViewController.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "content/history/VLMPageImageView.h"
#include "content/history/VLMTileLineViewController.h"
#include "content/history/VLMVideoPlayViewController.h"
#include "content/slides/VLMPDFImageView.h"
#include "content/slides/VLMRightMenuView.h"
#include "content/slides/VLMSlideListViewController.h"
#include "content/slides/VLMSlideShowViewController.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "core/ui/login/VLMLoginQRCodeViewController.h"
#include "core/ui/login/VLMLoginViewController.h"
#include "core/web/VLMCompanyViewController.h"
#include "platform/app/InterfaceFont.h"
#include "platform/app/QtTranslations.h"
#include "platform/media/MediaPlayback.h"
#include "platform/web/WebPageView.h"

#include "WidgetPixels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kStepMs = 60000; // the longest a step waits for what it shows (a loaded machine is slow)
constexpr int kSettleMs = 1000; // after the state is there: the last paint reaches the screen
// The host logs in first and takes most of the pictures, the member runs in the child process, and
// the viewer logs in after the host has logged out.
const QString kHost = QStringLiteral("10001");
const QString kMember = QStringLiteral("10004");
const QString kViewer = QStringLiteral("10005");
const QString kLive = QStringLiteral("501"); // a live with decks, for the console and the slides
const QString kRecording = QStringLiteral("531"); // an ended live with its recording and slide timeline

// Ends the run from whatever step is under way, also from inside a wait's condition. The callback
// in main catches it, prints its text and sets exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The prefix matters beyond looks: Member::start passes on the child's output lines that begin
// with it. The flush makes them arrive while the child is still running.
void say(const QString &text)
{
    QTextStream(stdout) << "velmora-shots: " << text << Qt::endl;
}

// The event loop keeps running between the checks, so replies, page loads and painting go on
// meanwhile. The condition is called many times and often stores what it found in the caller's
// variables. A condition that already holds returns at once; 60000 ms without success is reported
// as "waited 60 s for ...".
void waitFor(const std::function<bool()> &ready, const QString &what, int ms = kStepMs)
{
    if (!QTest::qWaitFor(ready, ms))
        throw Failure(QStringLiteral("waited %1 s for %2").arg(ms / 1000).arg(what).toStdString());
}

// Searches all widgets of the program, not just top-level ones, and returns the first visible
// match or null. The order of that list is not defined, so it suits types with one visible
// instance at a time.
template <class T> T *shown()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

template <class T> T *waitShown(const QString &what)
{
    T *found = nullptr;
    // The condition keeps the widget it finds, so the return below is not null: a search without
    // success has thrown by then.
    waitFor([&] { return (found = shown<T>()) != nullptr; }, what);
    return found;
}

// Turns the web engine's asynchronous script call into a plain one by running the event loop until
// the answer arrives. It may itself be called from a wait's condition, as takePictures does.
QVariant evaluate(WebPageView *page, const QString &script)
{
    // The web engine's own view inside the client's view.
    auto *view = page->findChild<QWebEngineView *>();
    if (!view)
        throw Failure("the web view shows no page");
    // Shared with the callback, which may come after a failed wait.
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant &value) { *answer = value; });
    // The optional tells "no answer yet" from an empty answer: a script that yields undefined
    // still fills it, with an invalid QVariant, and the wait ends.
    waitFor([answer] { return answer->has_value(); }, QStringLiteral("the page to answer a script"));
    return **answer;
}

// A GET to the stand-in's test controls; the reply's "code" must be 200.
QJsonObject admin(const QString &path, const QUrlQuery &query)
{
    // Made at the first call and owned by the application object, so QApplication must exist
    // before that call.
    static auto *network = new QNetworkAccessManager(qApp);
    QUrl url(AppSettings::value(AppSettings::kCustomApiBaseUrl) + path);
    url.setQuery(query);
    QNetworkReply *reply = network->get(QNetworkRequest(url));
    waitFor([reply] { return reply->isFinished(); }, QStringLiteral("the stand-in to answer ") + path);
    // This only schedules the deletion for a later pass of the event loop, so the reply can still
    // be read in the next statement.
    reply->deleteLater();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // A failed request or a body that is not JSON gives an empty object, whose code reads as 0, so
    // those cases are refused here too.
    if (answer.value(QStringLiteral("code")).toInt() != 200)
        throw Failure(QStringLiteral("the stand-in refused %1: %2")
                          .arg(path, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)))
                          .toStdString());
    return answer;
}

// Logs in through the login window's QR code as `user`: the stand-in's test control plays the phone.
void logInAs(AppRoot &root, const QString &user, const std::function<void()> &beforeScan = {})
{
    static QStringList used; // a code logs in once; the window fetches a new one when it opens again
    VLMLoginQRCodeViewController *qr = nullptr;
    // The pixmap is checked as well as the token because beforeScan may photograph the window, and
    // the token alone does not show that the code is drawn. The window is looked up afresh at each
    // check, since after a log-out it may take a while to appear.
    waitFor(
        [&] {
            auto *window = root.loginWindowController();
            qr = window && window->isVisible() && window->contentViewController()
                     ? window->contentViewController()->qrVC()
                     : nullptr;
            return qr && !qr->qrToken().isEmpty() && !used.contains(qr->qrToken())
                   && !qr->qrImageView()->pixmap().isNull();
        },
        QStringLiteral("a new QR code in the login window"));
    // Noted before the scan, so that a second login, as after the log-out in takePictures, waits
    // for another token instead of scanning this one again.
    used << qr->qrToken();
    // The last moment at which the login window shows an unscanned code; takePictures uses it for
    // the login picture.
    if (beforeScan)
        beforeScan();
    // The token ties the scan to the code this window shows. The window then has to notice the
    // login by itself, which the wait for the home window covers.
    admin(QStringLiteral("/__admin/qr/scan"),
          QUrlQuery{{QStringLiteral("user_id"), user}, {QStringLiteral("token"), qr->qrToken()}});
    waitFor([&] { return root.homeWindow() && root.homeWindow()->isVisible(); },
            QStringLiteral("the home window of user ") + user);
}

// The event is delivered directly and handled before this returns, so the real pointer stays where
// it is. `buttons` is the state after the event: the left button during press and move, none on
// release.
void press(QWidget *widget, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// One pen stroke through the points (in the widget's coordinates).
void stroke(QWidget *canvas, const QList<QPointF> &points)
{
    // The first point goes out with the press, so the moves start at the second, and the release
    // repeats the last one. The list must not be empty, because first() and last() need an
    // element.
    press(canvas, QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (const QPointF &p : points.mid(1))
        press(canvas, QEvent::MouseMove, p, Qt::LeftButton);
    press(canvas, QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

// Null when no console is open or when the object held there is of another type. closeConsole
// takes null as the sign that closing is complete.
VLMMainViewController *console()
{
    return dynamic_cast<VLMMainViewController *>(PZSingleton::getInstance()->mainVideoViewVC());
}

// How many pictures of the wall show frames.
int framesOf(VLMLiveDisplayViewController *wall)
{
    // A surface counts once it is visible and has had a frame. One without the property reads as 0
    // and is left out.
    int showing = 0;
    // The surfaces are the audio/video module's widgets, known by name.
    for (auto *surface : wall->findChildren<QWidget *>(QStringLiteral("avVideoSurface")))
        showing += surface->isVisible() && surface->property("frameCount").toInt() > 0 ? 1 : 0;
    return showing;
}

// The console of `liveId` has joined its room and shows its own picture.
VLMMainViewController *waitForConsole(const QString &liveId)
{
    // The console is fetched again at each check, since it may appear some time after the launch.
    // Comparing the live's id keeps a console of another live from being taken for this one.
    waitFor(
        [&] {
            VLMMainViewController *c = console();
            return c && c->liveID() == liveId && c->displayVC() && c->displayVC()->isEnterRoom()
                   && framesOf(c->displayVC()) >= 1;
        },
        QStringLiteral("the console of live %1 to join and show its picture").arg(liveId));
    return console();
}

void closeConsole()
{
    // With no console open, nothing is closed and the wait ends at once. Otherwise the singleton
    // must have let go of the console before the caller opens the next live.
    if (VLMMainViewController *c = console())
        c->closeLive();
    waitFor([] { return console() == nullptr; }, QStringLiteral("the console to close"));
}

// Copies pixels from the screen instead of rendering the widget, so sheets and other windows over
// the area are in the picture too. It therefore needs a real screen and a window that lies in
// front, which is why the host's client is not run offscreen.
class Photographer {
public:
    Photographer(const QString &out, int width) : m_out(out), m_width(width) { }

    // The window as it is on the screen (with whatever sheet lies over it), scaled and saved as <name>.jpg.
    void shoot(QWidget *window, const QString &name)
    {
        // Callers may pass a widget inside a window; from here on the top-level window around it
        // is meant.
        window = window->window();
        window->raise();
        window->activateWindow();
        // Visible means only that the window was asked to show. Exposed means that the window
        // system displays it, and before that the grab could hold whatever lay there earlier.
        waitFor(
            [window] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); },
            QStringLiteral("the window of picture ") + name);
        QTest::qWait(kSettleMs);
        // The frame geometry includes the title bar and borders that the window manager draws.
        // Window id 0 below stands for the whole screen, out of which this area is cut.
        const QRect area = window->frameGeometry();
        QImage image = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        if (image.isNull())
            throw Failure(QStringLiteral("no picture of %1").arg(name).toStdString());
        // Pictures are only ever shrunk, keeping their proportions: with the default of 960, a
        // grab of 1920x1200 becomes 960x600, while one of 800x600 stays as it is.
        if (image.width() > m_width)
            image = image.scaledToWidth(m_width, Qt::SmoothTransformation);
        const QString path = QDir(m_out).filePath(name + QStringLiteral(".jpg"));
        // 82 is the JPEG quality on a scale up to 100.
        if (!image.save(path, "JPG", 82))
            throw Failure(QStringLiteral("cannot write %1").arg(path).toStdString());
        say(QStringLiteral("%1 (%2x%3)").arg(path).arg(image.width()).arg(image.height()));
    }

private:
    QString m_out;
    int m_width;
};

// ---- the second member, in its own process ---------------------------------------------------------------------

// The member's client: logs in, opens the live, says hello and accepts the first invitation to the stage. It runs
// until its standard input closes.
int runMember(AppRoot &root, const QString &user, const QString &liveId)
{
    logInAs(root, user);
    PZSingleton::getInstance()->launchLiveWithID(liveId, QString(), root.homeWindow());
    VLMMainViewController *c = waitForConsole(liveId);
    // The greeting is one of the two chat messages that the host waits for before it takes the
    // console picture.
    c->chatVC()->inputTF()->setText(QStringLiteral("老师好，声音和画面都很清楚"));
    c->chatVC()->sendButtonClick();
    say(QStringLiteral("member %1 in live %2").arg(user, liveId));
    // JOINED here and ONSTAGE below are read by Member::start, which compares whole lines, so
    // neither text may change on one side alone. The flush matters because standard output is a
    // pipe here.
    QTextStream(stdout) << "JOINED" << Qt::endl;
    QMessageBox *invitation = nullptr;
    // Three steps long, 180 s, because the host first has to see JOINED, open its online list and
    // find this member there before it can invite.
    waitFor(
        [&] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w);
                    box && box->isVisible() && box->informativeText().contains(QStringLiteral("邀请您参与视频互动")))
                    invitation = box;
            return invitation != nullptr;
        },
        QStringLiteral("the host's invitation"), 3 * kStepMs);
    // The button is found by its label. Without a match nothing is clicked, and the wait for the
    // second picture below fails.
    for (QAbstractButton *b : invitation->buttons())
        if (b->text() == QStringLiteral("接受"))
            b->click();
    // Two, because the wall already showed one picture when waitForConsole returned; the second
    // one comes from joining the stage.
    waitFor([&] { return framesOf(c->displayVC()) >= 2; }, QStringLiteral("the member's own picture on stage"));
    QTextStream(stdout) << "ONSTAGE" << Qt::endl;
    // Until the photographer is done.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool done = false;
    // The parent closes its end of the pipe in ~Member, and read() then returns 0. An error
    // returns -1 and ends the wait as well; bytes that do arrive are read and dropped.
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            done = true;
    });
    // Also ends when the console has gone. The limit is ten steps, 600 s, as the host still takes
    // the console and slide pictures in the meantime.
    waitFor([&] { return done || !console(); }, QStringLiteral("the end of the pictures"), 10 * kStepMs);
    return 0;
}

// The second member's client: this program in member mode, in a private keyring session of its own (the wrapper,
// tests/with_keyring.sh) so that it never sees the host's stored tokens, and without a screen.
class Member {
public:
    Member(QString wrapper, QString settings) : m_wrapper(std::move(wrapper)), m_settings(std::move(settings)) { }
    // Must come before waitFor, which treats a process that is not running as a failure. The
    // child's output is collected by a signal handler, so states are noted whenever the event loop
    // runs, whatever the host is doing then.
    void start(const QString &liveId)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        // The child's errors go straight to this program's error output, while its standard output
        // stays readable here for the state lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // One signal may bring several lines or part of one. Whole lines are taken in turn; a
            // part stays buffered until the rest arrives.
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line == "JOINED" || line == "ONSTAGE")
                    m_states << QString::fromLatin1(line);
                else if (line.startsWith("velmora-shots"))
                    QTextStream(stdout) << "  member: " << line << Qt::endl;
            }
        });
        // The wrapper gets this same program as the command to run: sh, wrapper, program, --member
        // 501 --user 10004 --settings file. The --member option makes main call runMember instead
        // of taking pictures.
        m_process.start(QStringLiteral("sh"),
                        {m_wrapper, QCoreApplication::applicationFilePath(), QStringLiteral("--member"), liveId,
                         QStringLiteral("--user"), kMember, QStringLiteral("--settings"), m_settings});
    }
    void waitFor(const QString &state)
    {
        ::waitFor(
            [&] {
                // Thrown from inside the condition so that a child that has ended is reported at
                // once, with its exit code, instead of after 180 s.
                if (m_process.state() == QProcess::NotRunning)
                    throw Failure(QStringLiteral("the second member's client ended (%1)")
                                      .arg(m_process.exitCode())
                                      .toStdString());
                // States are kept once seen, so one that arrived before this call counts as well.
                return m_states.contains(state);
            },
            QStringLiteral("the second member: ") + state, 3 * kStepMs);
    }
    // Runs on success and also when a Failure unwinds the block in main, so the child does not
    // outlive the pictures. Closing the write channel gives runMember the end of input it waits
    // for; the kill is the last resort after 20 s.
    ~Member()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
    }

private:
    QString m_wrapper;
    QString m_settings;
    QProcess m_process;
    QStringList m_states;
};

// ---- the pictures ----------------------------------------------------------------------------------------------

template <class T> T *sheetOf(QWidget *form)
{
    // Children of the form come first, then any top-level window, for a sheet that does not have
    // the form as its ancestor. Nothing is waited for, so callers rely on the sheet being up when
    // rowClicked returns; null means it is not.
    for (T *sheet : form->findChildren<T *>())
        if (sheet->isVisible())
            return sheet;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *sheet = qobject_cast<T *>(w); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

// A cover picture, as a person would pick one.
QImage coverPicture()
{
    QImage image(1200, 600, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient band(0, 0, 1200, 600);
    band.setColorAt(0, QColor(0, 148, 140));
    band.setColorAt(1, QColor(30, 70, 120));
    p.fillRect(image.rect(), band);
    p.setPen(Qt::NoPen);
    // White at 40 of 255, about 16 % opaque. With its centre at (950, 150) and a radius of 260 the
    // circle reaches past the top and right edges, which cut it off.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(950, 150), 260, 260);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(72);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(80, 300, 1040, 200), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("心衰诊疗新进展"));
    return image;
}

// Fills the create-a-live form of the company page and returns the title given.
QString fillCreateForm(VLMCreateLiveViewController *form)
{
    waitFor([form] { return !form->dataSource().isEmpty(); }, QStringLiteral("the rows of the create-a-live form"));
    // Hands the image over as the picture taker's result, so no file dialog is involved. The
    // thumbnail in the first row stays empty until the upload is done, which makes it the sign to
    // go on.
    form->pictureTakerDidEnd(coverPicture());
    waitFor([form] { return !form->dataSource().first().img_thumb.isEmpty(); }, QStringLiteral("the cover upload"));

    const QString title = QStringLiteral("心衰诊疗新进展病例研讨");
    // Follows the steps of a person: click the row, type into the sheet that opens, submit. The
    // sheet can only be found after the click, and its absence is reported with the row's key.
    const auto text = [form](const QString &key, const QString &value) {
        form->rowClicked(form->rowWithKey(key));
        auto *sheet = sheetOf<VLMInputTxtController>(form);
        if (!sheet)
            throw Failure(QStringLiteral("no text sheet for %1").arg(key).toStdString());
        sheet->textView()->setPlainText(value);
        sheet->submitBtnClick();
    };
    text(QStringLiteral("title"), title);
    // A negative row means that the form has no such row, and the departments are then skipped.
    // The other rows have no such check.
    if (form->rowWithKey(QStringLiteral("disease_ids")) >= 0) {
        form->rowClicked(form->rowWithKey(QStringLiteral("disease_ids")));
        auto *departments = sheetOf<VLMDiseaseViewController>(form);
        if (!departments)
            throw Failure("no department picker");
        departments->selectItem(0);
        departments->selectItem(1);
        departments->submitBtnClick();
    }
    // Tomorrow from 19:00 to 21:00 (7200 s later), worked out from today so that the live lies
    // ahead whenever the program runs. The start is entered before the end.
    const QDateTime start(QDate::currentDate().addDays(1), QTime(19, 0));
    for (const auto &[key, when] : {std::pair{"start_time", start}, std::pair{"end_time", start.addSecs(7200)}}) {
        form->rowClicked(form->rowWithKey(QLatin1String(key)));
        auto *picker = sheetOf<VLMSelectDateController>(form);
        if (!picker)
            throw Failure("no date picker");
        picker->datePicker()->setDateTime(when);
        picker->sureBtnClick();
    }
    text(QStringLiteral("introduction"), QStringLiteral("结合典型病例，讨论心衰的诊断与规范化治疗。"));
    return title;
}

// The steps build on one another: each part starts from the windows the part before it left, so
// moving one can leave a later wait without its window. Any Failure ends the run, and pictures
// already saved stay in the folder.
void takePictures(AppRoot &root, Photographer &camera, Member &member)
{
    // Login.
    logInAs(root, kHost, [&] { camera.shoot(root.loginWindowController(), QStringLiteral("login")); });

    // Home, company mode: the company's portal with its covers.
    VLMLiveListViewController *home = root.homeWindow()->listVC();
    waitFor([home] { return home->mode() == VLMLiveListRules::HomeMode::Company; }, QStringLiteral("company mode"));
    auto *company = qobject_cast<VLMCompanyViewController *>(home->companyVC());
    if (!company)
        throw Failure("the home window shows no company page");
    WebPageView *page = company->webView();
    // An image that failed to load also counts as complete, so its natural width is checked too.
    // The data-bridge mark is awaited because the script below clicks a button that has to open
    // one of the client's own forms.
    waitFor(
        [page] {
            return evaluate(page,
                            QStringLiteral("document.body && document.body.getAttribute('data-bridge') === 'ready' &&"
                                           " Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)"))
                .toBool();
        },
        QStringLiteral("the company page with its covers"));
    camera.shoot(home, QStringLiteral("home-company"));

    // Creating a live from the company page, and opening it.
    evaluate(page, QStringLiteral("document.getElementById('create-live').click()"));
    auto *form = waitShown<VLMCreateLiveViewController>(QStringLiteral("the create-a-live form"));
    const QString title = fillCreateForm(form);
    camera.shoot(form, QStringLiteral("create-live"));
    form->submitbtnClick();
    VLMMyCreatLiveController *mine = nullptr;
    // The new live is recognised by its title in the first row, so this relies on the list putting
    // it at the top.
    waitFor(
        [&] {
            mine = shown<VLMMyCreatLiveController>();
            return mine && !mine->dataSource().isEmpty() && mine->dataSource().first().title == title;
        },
        QStringLiteral("the new live among the created lives"));
    // A copy, not a reference into the list, so it stays valid if the rows are replaced while the
    // console is opening.
    const VLMLiveListCellModel created = mine->dataSource().first();
    say(QStringLiteral("created live %1 \"%2\"").arg(created.effectiveId(), title));
    PZSingleton::getInstance()->launchLiveWithLive(created, mine);
    waitForConsole(created.effectiveId());
    closeConsole();
    mine->back();

    // A live with a second member on stage.
    PZSingleton::getInstance()->launchLiveWithID(kLive, QString(), home);
    VLMMainViewController *c = waitForConsole(kLive);
    member.start(kLive);
    member.waitFor(QStringLiteral("JOINED"));
    c->showOnlineList();
    VLMOnlineUserCellView *cell = nullptr;
    // The online list may still be missing or empty, so it is asked for again at each check. The
    // cell is clicked right after the wait, before the event loop runs again and could rebuild the
    // rows.
    waitFor(
        [&] {
            VLMOnlineUserViewController *list = c->onlineVC();
            for (int row = 0; list && row < list->shownCount(); ++row)
                if (list->shownEntryAt(row)->uasid == kMember)
                    cell = list->cellForRow(row);
            return cell != nullptr;
        },
        QStringLiteral("the second member in the online list"));
    cell->actionButton()->click(); // "邀请互动"
    member.waitFor(QStringLiteral("ONSTAGE"));
    // ONSTAGE tells what the member's own client sees. The host's side may lag behind, so the
    // member's status, its place on the wall and a second picture with frames are checked here
    // separately.
    waitFor(
        [c] {
            const auto entry = c->onlineUsers()->entryWithID(kMember);
            return entry && entry->interactStatus == VLMOnlineUserModel::OnStage
                   && c->displayVC()->videoKeys().contains(kMember) && framesOf(c->displayVC()) >= 2;
        },
        QStringLiteral("the second member's picture on the wall"));
    c->chatVC()->inputTF()->setText(QStringLiteral("欢迎各位，今天我们讨论心血管介入的新进展"));
    c->chatVC()->sendButtonClick();
    // Two messages: the member's greeting from runMember and the line just sent.
    waitFor([c] { return c->chatVC()->dataArray().size() >= 2; }, QStringLiteral("the chat messages"));
    camera.shoot(c, QStringLiteral("console"));

    // Slides: the host starts a deck and draws on its page.
    c->didSelectedWithModel(VLMMenuCellModel::ppt());
    auto *decks = qobject_cast<VLMSlideListViewController *>(c->slideListVC());
    if (!decks)
        throw Failure("no materials panel");
    // cellAt(0) is null until the decks have been listed, and the start button may become visible
    // later still; clicking needs both.
    waitFor([decks] { return decks->cellAt(0) && decks->cellAt(0)->actionButton()->isVisible(); },
            QStringLiteral("a deck with its start button"));
    decks->cellAt(0)->actionButton()->click();
    VLMSlideShowViewController *slides = nullptr;
    waitFor(
        [&] {
            slides = c->slideShowVC() ? dynamic_cast<VLMSlideShowViewController *>(c->slideShowVC()) : nullptr;
            return slides && slides->isVisible() && !slides->dataAry().isEmpty();
        },
        QStringLiteral("the deck's pages"));
    // Only when no page is shown yet, so that a page that came up by itself is not selected a
    // second time.
    if (slides->pdfImageView()->image().isNull())
        slides->selectPPTWithIndexPaths(0); // the presenter picks the first page
    waitFor([&] { return !slides->pdfImageView()->image().isNull(); }, QStringLiteral("the deck's first page"));
    // Drawing is switched on before the strokes are sent, and after the page image is there for
    // them to lie on.
    slides->rightMenuView()->startDrawBtnClick();
    VLMPDFImageView *canvas = slides->pdfImageView();
    const QRectF r = canvas->rect();
    // Maps fractions of the canvas to its pixels, so the drawing keeps its place at whatever size
    // the window has. On a canvas of 1000x600, at(0.5, 0.42) is the point (500, 252).
    const auto at = [&r](double x, double y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };
    QList<QPointF> ring;
    // 37 points in steps of 10 degrees. The last one falls on the first and closes the ring; on a
    // canvas of 1000x600 it is 320 wide and 144 high.
    for (int i = 0; i <= 36; ++i) {
        const double a = i * M_PI / 18.0;
        ring << at(0.5 + 0.16 * std::cos(a), 0.42 + 0.12 * std::sin(a));
    }
    stroke(canvas, ring);
    stroke(canvas, {at(0.3, 0.68), at(0.45, 0.69), at(0.6, 0.68), at(0.7, 0.69)});
    // An arrow in one stroke: the shaft runs down to the tip at (0.66, 0.3), then one barb goes
    // out and back to the tip, and the other follows without lifting the pen.
    stroke(canvas, {at(0.72, 0.2), at(0.66, 0.3), at(0.68, 0.29), at(0.66, 0.3), at(0.69, 0.31)});
    // Three lines for the three strokes: the ring, the line under it and the arrow.
    waitFor([canvas] { return canvas->lines().size() >= 3; }, QStringLiteral("the pen strokes"));
    camera.shoot(c, QStringLiteral("slides"));
    closeConsole();

    // The recording viewer.
    PZSingleton::getInstance()->launchLiveWithID(kRecording, QString(), home);
    VLMLiveHistoryViewController *viewer = nullptr;
    // A player that reports playing may still show black, so the position must have moved on and
    // the frame must contain a bright pixel. Slides count only if the viewer has a slide view;
    // then its picture must have loaded.
    waitFor(
        [&] {
            viewer = shown<VLMLiveHistoryViewController>();
            VLMVideoPlayViewController *video = viewer ? viewer->videoPlayVC() : nullptr;
            auto *picture = video ? video->findChild<QWidget *>(QStringLiteral("MediaPlaybackFrame")) : nullptr;
            return video && video->player() && video->player()->isPlaying() && video->player()->position() > 0.3
                   && picture && TestSupport::hasBrightPixel(picture->grab().toImage())
                   && (!viewer->pptVC() || !viewer->pptVC()->pptImageView()->picture().isNull());
        },
        QStringLiteral("the recording playing with its slides"));
    camera.shoot(viewer, QStringLiteral("recording"));
    viewer->closeLive();
    waitFor([] { return PZSingleton::getInstance()->liveHistoryVC() == nullptr; },
            QStringLiteral("the recording viewer to close"));

    // The account panel from the header, log-out, and the plain home of a viewer.
    home->avatarBtn()->click();
    auto *panel = waitShown<VLMLogoutoutView>(QStringLiteral("the account panel"));
    panel->logoutBtn()->click();
    // logInAs first waits for the login window with an unused code, so the log-out needs no wait
    // of its own.
    logInAs(root, kViewer);
    // Fetched again from the root instead of reusing `home`, which belongs to the host's session.
    VLMLiveListViewController *plain = root.homeWindow()->listVC();
    waitFor(
        [plain] {
            return plain->mode() == VLMLiveListRules::HomeMode::Normal
                   && plain->tabView()->nowlistVC()->model()->rowCount() > 0;
        },
        QStringLiteral("the viewer's live lists"));
    camera.shoot(plain, QStringLiteral("home-plain"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the QApplication is made; the web engine shares its OpenGL contexts with
    // the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InterfaceFont::apply(); // as the client's start does
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QtTranslations::install(app);
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Takes the README's pictures of the client against the stand-in"));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder of the pictures."),
                                       QStringLiteral("folder"));
    const QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("Largest width of a picture."),
                                         QStringLiteral("pixels"), QStringLiteral("960"));
    const QCommandLineOption memberOption(QStringLiteral("member"),
                                          QStringLiteral("Play the second member in this live (internal)."),
                                          QStringLiteral("live"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("The second member's user id."),
                                        QStringLiteral("id"), kMember);
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("The client's settings file (every host pointing at the stand-in)."),
        QStringLiteral("file"));
    const QCommandLineOption wrapperOption(
        QStringLiteral("keyring-wrapper"),
        QStringLiteral("Script running a command in a private keyring session (for the second member)."),
        QStringLiteral("script"));
    parser.addOptions({outOption, widthOption, memberOption, userOption, settingsOption, wrapperOption});
    parser.process(app);
    // The member's process is started without --out and --keyring-wrapper, so those two are
    // required only when pictures are taken. Wrong usage returns 2, failures later on return 1.
    if (!parser.isSet(settingsOption)
        || (!parser.isSet(memberOption) && (!parser.isSet(outOption) || !parser.isSet(wrapperOption)))) {
        QTextStream(stderr) << "velmora-shots: --settings, and --out with --keyring-wrapper, are needed\n";
        return 2;
    }
    // The settings go where the client reads them, before anything reads them.
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmora");
    QDir().mkpath(config);
    // QFile::copy does not overwrite, so the old file has to go first. Settings already in that
    // folder are lost, so the calling script should give this program a configuration folder of
    // its own.
    QFile::remove(config + QStringLiteral("/defaults.ini"));
    if (!QFile::copy(parser.value(settingsOption), config + QStringLiteral("/defaults.ini"))) {
        QTextStream(stderr) << "velmora-shots: cannot copy the settings to " << config << '\n';
        return 1;
    }

    AppRoot root;
    root.delegate().applicationWillFinishLaunching();
    root.delegate().applicationDidFinishLaunching();
    int result = 0;
    // Starts once app.exec() is running, because QApplication::exit has no effect before that. The
    // waits then run their own loops inside this callback. Failures are caught here since
    // exceptions must not pass through Qt's event loop.
    QTimer::singleShot(0, &app, [&] {
        try {
            if (parser.isSet(memberOption)) {
                result = runMember(root, parser.value(userOption), parser.value(memberOption));
            } else {
                QDir().mkpath(parser.value(outOption));
                Photographer camera(parser.value(outOption), parser.value(widthOption).toInt());
                // A local of this block, so the child is told to stop before the result is
                // reported, whether the pictures succeeded or a Failure was thrown.
                Member member(parser.value(wrapperOption), parser.value(settingsOption));
                takePictures(root, camera, member);
            }
        } catch (const Failure &failure) {
            QTextStream(stderr) << "velmora-shots: " << failure.what() << Qt::endl;
            result = 1;
        }
        QApplication::exit(result);
    });
    app.exec();
    return result;
}
