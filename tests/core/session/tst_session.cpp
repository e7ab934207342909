// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/session/LiveConsole.h"
#include "core/session/PZSingleton.h"
#include "core/ui/Sheet.h"
#include "platform/CredentialStore.h"
#include "platform/MediaPermissions.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <thread>

namespace {
const QString kCameraDenied = QStringLiteral("您没有相机使用权限,请到 系统偏好设置->安全与隐私->隐私 中开启权限。");
const QString kMicrophoneDenied =
    QStringLiteral("您没有麦克风使用权限,请到 系统偏好设置->安全与隐私->隐私 中开启权限。");
const QString kCameraRefused = QStringLiteral("没有相机权限无法参与直播");
const QString kMicrophoneRefused = QStringLiteral("没有麦克风权限无法参与直播");

using Device = MediaPermissions::Device;
using Status = MediaPermissions::Status;

// Answers from set statuses, counts status reads, and answers requests from a thread of its own as a system would.
class FakePermissions : public MediaPermissions {
public:
    Status camera = Status::Authorized;
    Status microphone = Status::Authorized;
    bool grantCamera = true;
    bool grantMicrophone = true;
    int cameraReads = 0;
    int microphoneReads = 0;
    QList<Device> requests;
    int answersDeliveredAtRequest = 0; // answers the caller had seen when the latest request came
    const int *delivered = nullptr;

    void reset() { *this = FakePermissions(); }

    Status authorizationStatus(Device device) override
    {
        ++(device == Device::Camera ? cameraReads : microphoneReads);
        return device == Device::Camera ? camera : microphone;
    }
    void requestAccess(Device device, std::function<void(bool)> callback) override
    {
        requests.append(device);
        answersDeliveredAtRequest = delivered ? *delivered : 0;
        const bool granted = device == Device::Camera ? grantCamera : grantMicrophone;
        std::thread([callback, granted] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            callback(granted);
        }).detach();
    }
};

class FakeConsole : public QObject, public LiveConsole {
public:
    std::optional<QList<VLMOnlineUserModel>> members;
    std::optional<QList<VLMOnlineUserModel>> onlineMembers() const override { return members; }
    QWidget *consoleView() override { return nullptr; }
    bool hasLeft() const override { return false; }
    void setSurveyList(QWidget *, VLMSurveyChangeReceiver *) override { }
    void setGiftPlayer(QObject *, VLMGiftPlayerReceiver *) override { }
};

LecturerModel lecturer(const QString &id)
{
    LecturerModel model;
    model._id = id;
    return model;
}

UserModel user(const QString &id)
{
    UserModel model;
    model.user_id = id;
    return model;
}

VLMOnlineUserModel member(const QString &isAdmin, int status)
{
    VLMOnlineUserModel model;
    model.uasid = QStringLiteral("5");
    model.is_admin = isAdmin;
    model.interactStatus = status;
    return model;
}

bool loadTokens(UserSession &session)
{
    bool done = false;
    session.loadStoredTokens([&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, TestSupport::timeoutMs());
}

std::optional<QString> storedItem(const QString &key)
{
    CredentialStore fresh; // as the next run would see it
    bool done = false;
    fresh.load({key}, [&done] { done = true; });
    if (!QTest::qWaitFor([&done] { return done; }, TestSupport::timeoutMs()))
        return QStringLiteral("<timeout>");
    return fresh.value(key);
}
} // namespace

// Records the alerts (their text) and answers them at once.
struct RecordingAlerts : AlertPresenter {
    QStringList *texts = nullptr;
    QThread *thread = nullptr;
    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        thread = QThread::currentThread();
        texts->append(sheet.informative);
        if (answered)
            answered(0);
    }
    void showErrorToast(const QString &text) override { texts->append(text); }
};

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        m_recorder.texts = &m_alerts;
        // The alerts and permission checks under test are the process-wide entry's.
        PZSingleton::getInstance()->setAlertPresenter(&m_recorder);
        PZSingleton::getInstance()->setMediaPermissions(&m_permissions);
    }
    void cleanupTestCase()
    {
        PZSingleton::getInstance()->setMediaPermissions(nullptr);
        PZSingleton::getInstance()->setAlertPresenter(nullptr);
    }
    void init()
    {
        m_alerts.clear();
        m_permissions.reset();
    }

    // ---- tokens ----------------------------------------------------------------------------------------------------

    void tokensMoveFromOldDefaults()
    {
        UserSession *session = &m_session;
        UserDefaults::standard().setValue(QStringLiteral("Accesstoken"), QStringLiteral("legacy-access"));
        UserDefaults::standard().setValue(QStringLiteral("Refreshtoken"), QStringLiteral("legacy-refresh"));
        QVERIFY(loadTokens(*session));
        if (!session->credentialStore().isAvailable() && !qEnvironmentVariableIsSet("VELMORA_REQUIRE_KEYRING"))
            QSKIP("no Secret Service in this environment");

        // The first read gives the old value ...
        QCOMPARE(session->getAccesstoken(), QStringLiteral("legacy-access"));
        QCOMPARE(session->getRefreshtoken(), QStringLiteral("legacy-refresh"));
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));
        QVERIFY(session->credentialStore().isAvailable());
        // ... which afterwards is only in the credential store.
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("Accesstoken")));
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("Refreshtoken")));
        QCOMPARE(storedItem(QStringLiteral("Accesstoken")), std::optional<QString>(QStringLiteral("legacy-access")));
        QCOMPARE(storedItem(QStringLiteral("Refreshtoken")), std::optional<QString>(QStringLiteral("legacy-refresh")));

        // A later load finds the store's item and does not take a value under the old key again.
        UserDefaults::standard().setValue(QStringLiteral("Accesstoken"), QStringLiteral("stale"));
        QVERIFY(loadTokens(*session));
        QCOMPARE(session->getAccesstoken(), QStringLiteral("legacy-access"));
        UserDefaults::standard().remove(QStringLiteral("Accesstoken"));
    }

    void setTokensWritesThrough()
    {
        UserSession *session = &m_session;
        session->setAccesstoken(QStringLiteral("new-access"));
        QCOMPARE(session->getAccesstoken(), QStringLiteral("new-access"));

        // The log-out stores the empty text; an old plaintext copy must not come back at the next start.
        UserDefaults::standard().setValue(QStringLiteral("Refreshtoken"), QStringLiteral("legacy-refresh"));
        session->setRefreshtoken(QString());
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("Refreshtoken")));
        QCOMPARE(session->getRefreshtoken(), QString(QLatin1String("")));
        QVERIFY(!session->getRefreshtoken().isNull());
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));

        QCOMPARE(storedItem(QStringLiteral("Accesstoken")), std::optional<QString>(QStringLiteral("new-access")));
        QCOMPARE(storedItem(QStringLiteral("Refreshtoken")), std::optional<QString>(QString(QLatin1String(""))));
        QVERIFY(loadTokens(*session));
        QCOMPARE(session->getRefreshtoken(), QString(QLatin1String("")));
    }

    // ---- CDN signing -----------------------------------------------------------------------------------------------

    void cdnDefaultIsReadOnceOnly()
    {
        UserSession *session = &m_session;
        session->setCdnModel(std::nullopt);
        UserDefaults::standard().setValue(QStringLiteral("cdnModel"),
                                          QVariantMap{{QStringLiteral("cdn_url"), QStringLiteral("https://cdn.a")},
                                                      {QStringLiteral("cdn_key"), QStringLiteral("k3y")},
                                                      {QStringLiteral("cdn_time"), QStringLiteral("1700000000")}});
        // Without CDN data: the empty text, and the stored data is taken for the next signing.
        QCOMPARE(session->getCDNURLWithURL(QStringLiteral("live/a.png")), QString());
        QCOMPARE(session->getCDNURLWithURL(QStringLiteral("live/a.png")),
                 QStringLiteral("https://cdn.a/1700000000/80472effdf9832c5018a737f842de4ea/live/a.png"));

        // After a log-out the user default is not read again in this run.
        session->setCdnModel(std::nullopt);
        QCOMPARE(session->getCDNURLWithURL(QStringLiteral("live/a.png")), QString());
        QCOMPARE(session->getCDNURLWithURL(QStringLiteral("live/a.png")), QString());
        QVERIFY(!session->cdnModel() || session->cdnModel()->cdn_url.isEmpty());
        UserDefaults::standard().remove(QStringLiteral("cdnModel"));
    }

    void cdnSigning_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain path") << QStringLiteral("1700000000") << QStringLiteral("live/a.png")
                                    << QStringLiteral(
                                           "https://cdn.a/1700000000/80472effdf9832c5018a737f842de4ea/live/a.png");
        QTest::newRow("leading slash kept")
            << QStringLiteral("1700000000") << QStringLiteral("/live/a.png")
            << QStringLiteral("https://cdn.a/1700000000/f70365f776d038a5a4dea749aa0f479b//live/a.png");
        QTest::newRow("other time") << QStringLiteral("1700000001") << QStringLiteral("/live/a.png")
                                    << QStringLiteral(
                                           "https://cdn.a/1700000001/000036598d3b08719c0c3ed6a8faafbe//live/a.png");
        QTest::newRow("UTF-8 path") << QStringLiteral("1700000000") << QStringLiteral("头像.png")
                                    << QStringLiteral(
                                           "https://cdn.a/1700000000/62fb7a0214b5cdc2f014b4bd2014cd80/头像.png");
    }
    void cdnSigning()
    {
        QFETCH(QString, time);
        QFETCH(QString, path);
        QFETCH(QString, url);
        UserSession *session = &m_session;
        session->setCdnModel(CDNModel{QStringLiteral("https://cdn.a"), QStringLiteral("k3y"), time, {}});
        QCOMPARE(session->getCDNURLWithURL(path), url);
        QCOMPARE(session->getCDNURLWithURL(path), url);
        session->setCdnModel(std::nullopt);
    }

    // ---- roles -----------------------------------------------------------------------------------------------------

    void roles_data()
    {
        QTest::addColumn<QString>("entryId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << QStringLiteral("12") << QStringLiteral("12") << true;
        QTest::newRow("leading zeros") << QStringLiteral("0012") << QStringLiteral("12") << true;
        QTest::newRow("64-bit") << QStringLiteral("9007199254740993") << QStringLiteral("9007199254740993") << true;
        QTest::newRow("other") << QStringLiteral("12") << QStringLiteral("13") << false;
        QTest::newRow("empty vs 0") << QString() << QStringLiteral("0") << false;
        QTest::newRow("empty vs empty") << QString() << QString() << false;
        QTest::newRow("zero vs zero") << QStringLiteral("0") << QStringLiteral("0") << false;
        QTest::newRow("abc vs 0") << QStringLiteral("abc") << QStringLiteral("0") << false;
        QTest::newRow("abc vs abc") << QStringLiteral("abc") << QStringLiteral("abc") << false;
        QTest::newRow("trailing text") << QStringLiteral("12abc") << QStringLiteral("12") << false;
        QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << QStringLiteral("2147483649") << false;
        QTest::newRow("overflow") << QStringLiteral("99999999999999999999") << QStringLiteral("99999999999999999999")
                                  << false;
    }
    void roles()
    {
        QFETCH(QString, entryId);
        QFETCH(QString, userId);
        QFETCH(bool, match);
        PZSingleton *session = PZSingleton::getInstance(); // its forwards to the session and the live are tested
        LiveDetailModel detail;
        detail.zhubo = {lecturer(entryId)};
        detail.zhuchiren = {lecturer(QStringLiteral("777")), lecturer(entryId)};
        session->setLiveInfo(detail);
        QCOMPARE(session->checkUserIsHostWithID(userId), match);
        QCOMPARE(session->checkUserIsCompereWithID(userId), match);
        session->setLiveInfo(std::nullopt);
    }

    void hostIsTheFirstEntryOnly()
    {
        PZSingleton *session = PZSingleton::getInstance(); // its forwards to the session and the live are tested
        LiveDetailModel detail;
        session->setLiveInfo(detail);
        QVERIFY(!session->checkUserIsHostWithID(QStringLiteral("12"))); // no hosts
        detail.zhubo = {lecturer(QStringLiteral("1")), lecturer(QStringLiteral("12"))};
        session->setLiveInfo(detail);
        QVERIFY(!session->checkUserIsHostWithID(QStringLiteral("12")));
        QVERIFY(session->checkUserIsHostWithID(QStringLiteral("1")));
        session->setLiveInfo(std::nullopt);
        QVERIFY(!session->checkUserIsHostWithID(QStringLiteral("1")));
    }

    // Who presents in a live: the host (first host entry) and comperes by record id, speakers by account id. A
    // member whose record id is a speaker's account id, or the reverse, is nobody.
    void presenterRule_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("speaker");
        QTest::addColumn<bool>("presents");
        QTest::newRow("host") << QStringLiteral("1") << false << true;
        QTest::newRow("host, leading zeros") << QStringLiteral("0001") << false << true;
        QTest::newRow("second host entry") << QStringLiteral("2") << false << false;
        QTest::newRow("compere") << QStringLiteral("12") << false << true;
        QTest::newRow("compere, leading zeros") << QStringLiteral("0012") << false << true;
        QTest::newRow("compere's account id") << QStringLiteral("120") << false << false;
        QTest::newRow("speaker") << QStringLiteral("30") << true << true;
        QTest::newRow("speaker, leading zeros") << QStringLiteral("030") << true << true;
        QTest::newRow("speaker's record id") << QStringLiteral("3") << false << false;
        QTest::newRow("speaker listed as 0040") << QStringLiteral("40") << true << true;
        QTest::newRow("none") << QStringLiteral("99") << false << false;
        QTest::newRow("no id") << QString() << false << false;
        QTest::newRow("zero") << QStringLiteral("0") << false << false;
    }
    void presenterRule()
    {
        QFETCH(QString, id);
        QFETCH(bool, speaker);
        QFETCH(bool, presents);
        const auto person = [](const QString &record, const QString &account) {
            LecturerModel model = lecturer(record);
            model.uasid = account;
            return model;
        };
        LiveDetailModel detail;
        detail.zhubo = {person(QStringLiteral("1"), QStringLiteral("10")), person(QStringLiteral("2"), QString())};
        detail.zhuchiren = {person(QStringLiteral("12"), QStringLiteral("120"))};
        detail.speak = {person(QStringLiteral("3"), QStringLiteral("30")), person(QString(), QStringLiteral("0040")),
                        person(QString(), QString())};
        LiveContext live;
        live.setLiveInfo(detail, std::nullopt);
        VLMOnlineUserModel model;
        model.uasid = id;
        QCOMPARE(live.isSpeakerWithID(id), speaker);
        QCOMPARE(live.isSpeakerWithModel(model), speaker);
        QCOMPARE(live.mayPresentWithID(id), presents);
        QCOMPARE(LiveContext::isSpeakerIn(detail, id), speaker);

        LiveContext noDetail; // nobody presents in a live whose detail is not known
        QVERIFY(!noDetail.mayPresentWithID(id));
        QVERIFY(!noDetail.isSpeakerWithID(id));
    }

    void setLiveInfoRecomputesCompere()
    {
        PZSingleton *session = PZSingleton::getInstance(); // its forwards to the session and the live are tested
        LiveDetailModel detail;
        detail.zhuchiren = {lecturer(QStringLiteral("3")), lecturer(QStringLiteral("0012"))};

        session->setUsermodel(user(QStringLiteral("12")));
        session->setLiveInfo(detail);
        QVERIFY(session->isCompere());
        session->setLiveInfo(LiveDetailModel{});
        QVERIFY(!session->isCompere());
        session->setIsCompere(true);
        session->setLiveInfo(std::nullopt);
        QVERIFY(!session->isCompere());
        session->setUsermodel(std::nullopt);
        session->setLiveInfo(detail);
        QVERIFY(!session->isCompere());
        session->setLiveInfo(std::nullopt);
    }

    // The session in place is what the forwards reach; a running console's live context takes over the live's
    // state so far and hands it back when it is done, unless another live was opened meanwhile.
    void sessionAndLiveInPlace()
    {
        PZSingleton *instance = PZSingleton::getInstance();
        instance->setLaunchToLiveID(QStringLiteral("own"));
        UserSession other;
        instance->setSession(&other);
        QVERIFY(&instance->session() == &other);
        QVERIFY(instance->launchToLiveID().isEmpty());
        instance->setServerClientDifftime(2.5F);
        QCOMPARE(other.serverClientDifftime(), 2.5F);
        instance->setSession(nullptr);
        QCOMPARE(instance->launchToLiveID(), QStringLiteral("own"));
        instance->setLaunchToLiveID(QString());

        instance->setCurrentLiveID(QStringLiteral("501"));
        auto console = std::make_unique<LiveContext>();
        instance->openLive(console.get());
        QVERIFY(&instance->live() == console.get());
        QCOMPARE(console->currentLiveID(), QStringLiteral("501"));
        instance->setSelfIsHost(true);
        QVERIFY(console->selfIsHost());

        LiveContext next;
        instance->openLive(&next);
        instance->closeLive(console.get()); // not the open live any more: nothing changes
        QVERIFY(&instance->live() == &next && next.selfIsHost());
        next.setCurrentLiveID(QString());
        next.clearRoles();
        instance->closeLive(&next);
        console.reset(); // a context that was handed back may go
        QVERIFY(instance->currentLiveID().isEmpty() && !instance->selfIsHost());
    }

    void adminIsHavemic_data()
    {
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QString>("isAdmin");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::newRow("admin on stage") << true << QStringLiteral("1") << 3 << true;
        QTest::newRow("is_admin 0 on stage") << true << QStringLiteral("0") << 3 << false;
        QTest::newRow("no is_admin on stage") << true << QString() << 3 << false;
        QTest::newRow("admin with hand raised") << true << QStringLiteral("1") << 2 << false;
        QTest::newRow("no online list yet") << false << QStringLiteral("1") << 3 << false;
    }
    void adminIsHavemic()
    {
        QFETCH(bool, hasList);
        QFETCH(QString, isAdmin);
        QFETCH(int, status);
        QFETCH(bool, expected);
        PZSingleton *session = PZSingleton::getInstance(); // its forwards to the session and the live are tested
        QVERIFY(!session->adminIsHavemic()); // no console
        FakeConsole console;
        if (hasList)
            console.members = QList<VLMOnlineUserModel>{member(QStringLiteral("0"), 1), member(isAdmin, status)};
        session->setMainVideoViewVC(&console);
        QCOMPARE(session->adminIsHavemic(), expected);
        session->setMainVideoViewVC(nullptr);
    }

    // ---- permissions -----------------------------------------------------------------------------------------------

    void knownPermissionStatus_data()
    {
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("microphone");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<int>("microphoneReads");
        QTest::newRow("both authorised") << int(Status::Authorized) << int(Status::Authorized) << true << QStringList()
                                         << 1;
        QTest::newRow("camera denied") << int(Status::Denied) << int(Status::Authorized) << false
                                       << QStringList{kCameraDenied} << 0;
        QTest::newRow("camera restricted")
            << int(Status::Restricted) << int(Status::Denied) << false << QStringList{kCameraDenied} << 0;
        QTest::newRow("microphone denied")
            << int(Status::Authorized) << int(Status::Denied) << false << QStringList{kMicrophoneDenied} << 1;
    }
    void knownPermissionStatus()
    {
        QFETCH(int, camera);
        QFETCH(int, microphone);
        QFETCH(bool, granted);
        QFETCH(QStringList, alerts);
        QFETCH(int, microphoneReads);
        m_permissions.camera = Status(camera);
        m_permissions.microphone = Status(microphone);
        std::optional<bool> answer;
        PZSingleton::getInstance()->checkPermissionWith([&answer](bool ok) { answer = ok; });
        QCOMPARE(answer, std::optional<bool>(granted)); // a known status answers at once
        QCOMPARE(m_alerts, alerts);
        QCOMPARE(m_permissions.cameraReads, 1);
        QCOMPARE(m_permissions.microphoneReads, microphoneReads);
        QVERIFY(m_permissions.requests.isEmpty());
    }

    void undeterminedDevicesAreAskedInTurn()
    {
        int delivered = 0;
        m_permissions.delivered = &delivered;
        m_permissions.camera = Status::NotDetermined;
        m_permissions.microphone = Status::NotDetermined;
        PZSingleton *session = PZSingleton::getInstance(); // its forwards to the session and the live are tested

        // Each device answer is seen on the main thread; the microphone is asked only after the camera answered.
        std::optional<bool> answer;
        bool onMainThread = false;
        session->checkCameraPermissionWith([&](bool ok) {
            ++delivered;
            onMainThread = QThread::currentThread() == qApp->thread();
            if (!ok)
                return;
            session->checkMicrophonePermissionWith([&](bool micOk) {
                ++delivered;
                answer = micOk;
            });
        });
        QVERIFY(!answer);
        QVERIFY(QTest::qWaitFor([&answer] { return answer.has_value(); }, TestSupport::timeoutMs()));
        QVERIFY(*answer);
        QVERIFY(onMainThread);
        QCOMPARE(m_permissions.requests, (QList<Device>{Device::Camera, Device::Microphone}));
        QCOMPARE(m_permissions.answersDeliveredAtRequest, 1);

        // The same through the combined check.
        m_permissions.requests.clear();
        answer.reset();
        session->checkPermissionWith([&answer](bool ok) { answer = ok; });
        QVERIFY(QTest::qWaitFor([&answer] { return answer.has_value(); }, TestSupport::timeoutMs()));
        QVERIFY(*answer);
        QCOMPARE(m_permissions.requests, (QList<Device>{Device::Camera, Device::Microphone}));
        QVERIFY(m_alerts.isEmpty());
    }

    void refusedRequestAlertsOnMainThread_data()
    {
        QTest::addColumn<bool>("grantCamera");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QList<Device>>("requests");
        QTest::newRow("camera refused") << false << kCameraRefused << QList<Device>{Device::Camera};
        QTest::newRow("microphone refused")
            << true << kMicrophoneRefused << QList<Device>{Device::Camera, Device::Microphone};
    }
    void refusedRequestAlertsOnMainThread()
    {
        QFETCH(bool, grantCamera);
        QFETCH(QString, alert);
        QFETCH(QList<Device>, requests);
        m_permissions.camera = Status::NotDetermined;
        m_permissions.microphone = Status::NotDetermined;
        m_permissions.grantCamera = grantCamera;
        m_permissions.grantMicrophone = false;
        m_recorder.thread = nullptr;
        std::optional<bool> answer;
        PZSingleton::getInstance()->checkPermissionWith([&answer](bool ok) { answer = ok; });
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value() && !m_alerts.isEmpty(); }, TestSupport::timeoutMs()));
        QVERIFY(!*answer);
        QCOMPARE(m_alerts, QStringList{alert});
        QCOMPARE(m_recorder.thread, qApp->thread());
        QCOMPARE(m_permissions.requests, requests);
    }

    // ---- alerts ----------------------------------------------------------------------------------------------------

    void sheetAlert()
    {
        auto messageBoxes = [] {
            int count = 0;
            for (QWidget *w : QApplication::allWidgets())
                count += qobject_cast<QMessageBox *>(w) != nullptr;
            return count;
        };
        SheetAlertPresenter sheets; // the real sheets
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        auto restore = qScopeGuard([this] { PZSingleton::getInstance()->setAlertPresenter(&m_recorder); });
        PZSingleton::showAlertWithContent(QStringLiteral("<b>服务器</b>"), nullptr); // no window: nothing
        QCOMPARE(messageBoxes(), 0);

        QWidget window;
        window.show();
        PZSingleton::showAlertWithContent(QStringLiteral("<b>服务器</b>"), &window);
        auto *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), QStringLiteral("提示"));
        QCOMPARE(box->informativeText(), QStringLiteral("<b>服务器</b>"));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("确定"));
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);

        QPointer<QMessageBox> guard(box);
        box->buttons().first()->click();
        QVERIFY(QTest::qWaitFor([&guard] { return guard.isNull(); },
                                TestSupport::timeoutMs())); // closed sheets are deleted
    }

    // ---- meeting-number detail and helpers --------------------------------------------------------------------------

    void webinarDetail()
    {
        PZSingleton *session = PZSingleton::getInstance(); // its forwards to the session and the live are tested
        const QJsonObject detail{{QStringLiteral("id"), 42},
                                 {QStringLiteral("title"), QStringLiteral("会议")},
                                 {QStringLiteral("zhubo"), QJsonArray{QJsonObject{{QStringLiteral("id"), 7}}}}};
        session->setWebinarLiveDetailWith(detail);
        QVERIFY(UserDefaults::standard().string(QStringLiteral("webinarLiveDetail")).contains(QLatin1Char('\n')));
        QCOMPARE(session->getWebinarLiveDetail(), std::optional<QJsonObject>(detail));

        session->setWebinarLiveDetailWith(std::nullopt);
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("webinarLiveDetail")));
        QVERIFY(!session->getWebinarLiveDetail());

        for (const QString &corrupt :
             {QStringLiteral("{\"id\":"), QStringLiteral("[1,2]"), QString(QLatin1String(""))}) {
            UserDefaults::standard().setValue(QStringLiteral("webinarLiveDetail"), corrupt);
            QVERIFY2(!session->getWebinarLiveDetail(), qPrintable(corrupt));
        }
        UserDefaults::standard().remove(QStringLiteral("webinarLiveDetail"));
    }

    void josnStringToDictionary()
    {
        QVERIFY(!PZSingleton::josnStringToDictionary(QString()));
        QVERIFY(!PZSingleton::josnStringToDictionary(QStringLiteral("not json")));
        QVERIFY(!PZSingleton::josnStringToDictionary(QStringLiteral("[1]")));
        const auto parsed = PZSingleton::josnStringToDictionary(QStringLiteral("{\"a\":{\"b\":\"中\"}}"));
        QVERIFY(parsed);
        QCOMPARE(parsed->value(QStringLiteral("a")).toObject().value(QStringLiteral("b")).toString(),
                 QStringLiteral("中"));
        QCOMPARE(PZSingleton::josnStringToDictionary(*parsed), parsed);
    }

    void sizeWithText()
    {
        QFont font = QApplication::font();
        font.setPointSize(14);
        const QSizeF max(120, 1000);
        QCOMPARE(PZSingleton::sizeWithText(QString(), font, max), QSizeF(0, 0));
        const QSizeF oneLine = PZSingleton::sizeWithText(QStringLiteral("ab"), font, max);
        QVERIFY(oneLine.width() > 0 && oneLine.height() > 0);
        const QSizeF wrapped = PZSingleton::sizeWithText(QStringLiteral("word ").repeated(40), font, max);
        QVERIFY(wrapped.width() <= max.width());
        QVERIFY(wrapped.height() > 2 * oneLine.height());
        const QSizeF bounded = PZSingleton::sizeWithText(QStringLiteral("word ").repeated(400), font, QSizeF(120, 50));
        QCOMPARE(bounded.height(), 50.0);
    }

private:
    // The session of the token and CDN tests.
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    QStringList m_alerts;
    RecordingAlerts m_recorder;
    FakePermissions m_permissions;
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
