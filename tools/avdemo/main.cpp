// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// velmora-avdemo: joins an audio/video room as one demo user of the stand-in and shows the own camera beside every
// other member's, with their voice levels. The signature and the room server's address come from the stand-in's
// media-signature endpoint, as in the client.
#include "platform/av/GstAvEngine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

QJsonObject getJson(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
}

class RoomWindow : public QWidget, public av::CloudAvClientDelegate {
public:
    RoomWindow(av::GstAvEngine &engine, const QString &userId) : m_engine(engine)
    {
        setWindowTitle(QStringLiteral("音视频演示 - %1").arg(userId));
        resize(980, 600);
        auto *layout = new QVBoxLayout(this);
        m_status = new QLabel(QStringLiteral("正在进入房间…"), this);
        m_status->setTextFormat(Qt::PlainText);
        layout->addWidget(m_status);
        m_grid = new QGridLayout;
        layout->addLayout(m_grid, 1);
        addTile(QString(), QStringLiteral("我 (%1)").arg(userId));
    }

    void onEnterRoom(int result) override
    {
        m_status->setText(result >= 0 ? QStringLiteral("已进入房间")
                                      : QStringLiteral("进入音视频房间失败 (%1)").arg(result));
        if (result < 0)
            return;
        m_engine.enableAudioVolumeEvaluation(300);
        m_engine.startLocalAudio();
        // Each tile shows the whole picture, kept in its aspect with bars, whatever size the window gives it.
        m_engine.setLocalViewFillMode(av::FillMode::Fit);
        m_engine.startLocalPreview(m_views.value(QString()));
    }
    void onError(int code, const QString &message) override
    {
        m_status->setText(QStringLiteral("%1 (%2)").arg(message).arg(code));
    }
    void onUserVideoAvailable(const QString &userId, bool available) override
    {
        // Also on the terminal, so that the demo script's output tells who sees whom.
        QTextStream(stdout) << "video of " << userId << (available ? " on" : " off") << Qt::endl;
        if (available && !m_views.contains(userId)) {
            m_engine.setRemoteViewFillMode(userId, av::FillMode::Fit);
            m_engine.startRemoteView(userId, addTile(userId, userId));
        }
        if (available)
            m_status->setText(QStringLiteral("已进入房间"));
    }
    void onUserVoiceVolume(const QList<av::VolumeInfo> &volumes, int) override
    {
        for (const av::VolumeInfo &v : volumes)
            if (QLabel *label = m_levels.value(v.userId))
                label->setText(QStringLiteral("音量 %1").arg(v.volume));
    }

private:
    QWidget *addTile(const QString &userId, const QString &title)
    {
        auto *tile = new QWidget(this);
        auto *box = new QVBoxLayout(tile);
        auto *name = new QLabel(title, tile);
        name->setTextFormat(Qt::PlainText);
        auto *view = new QWidget(tile);
        view->setMinimumSize(320, 180);
        auto *level = new QLabel(QStringLiteral("音量 0"), tile);
        box->addWidget(name);
        box->addWidget(view, 1);
        box->addWidget(level);
        const int n = int(m_views.size());
        m_grid->addWidget(tile, n / 3, n % 3);
        m_views.insert(userId, view);
        m_levels.insert(userId, level);
        return view;
    }

    av::GstAvEngine &m_engine;
    QLabel *m_status;
    QGridLayout *m_grid;
    QHash<QString, QWidget *> m_views;
    QHash<QString, QLabel *> m_levels;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("One member of an audio/video room"));
    parser.addHelpOption();
    const QCommandLineOption standinOption(QStringLiteral("standin"), QStringLiteral("Stand-in base URL."),
                                           QStringLiteral("url"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Demo user id."), QStringLiteral("id"));
    const QCommandLineOption roomOption(QStringLiteral("room"), QStringLiteral("Room number."), QStringLiteral("n"),
                                        QStringLiteral("880501"));
    parser.addOptions({standinOption, userOption, roomOption});
    parser.process(app);

    const QString base = parser.value(standinOption);
    const QString userId = parser.value(userOption);
    const quint32 room = parser.value(roomOption).toUInt();
    QNetworkAccessManager network;
    QUrl tokensUrl(base + QStringLiteral("/__admin/tokens"));
    tokensUrl.setQuery(QUrlQuery{{QStringLiteral("user_id"), userId}});
    const QString accessToken = getJson(network, tokensUrl).value(QStringLiteral("user_access_token")).toString();
    QUrl sigUrl(base + QStringLiteral("/api/v1/tlssig"));
    sigUrl.setQuery(QUrlQuery{{QStringLiteral("user"), userId},
                              {QStringLiteral("room_id"), QString::number(room)},
                              {QStringLiteral("webrtc"), QStringLiteral("1")},
                              {QStringLiteral("accesstoken"), accessToken}});
    const QJsonObject signature = getJson(network, sigUrl);
    if (signature.value(QStringLiteral("sig")).toString().isEmpty()) {
        QTextStream(stderr) << "velmora-avdemo: no media signature for user " << userId << '\n';
        return 1;
    }

    av::GstAvEngine engine;
    engine.setRoomServer(QUrl(signature.value(QStringLiteral("server")).toString()));
    RoomWindow window(engine, userId);
    engine.setDelegate(&window);
    window.show();
    av::EnterRoomParams params;
    params.userId = userId;
    params.userSig = signature.value(QStringLiteral("sig")).toString();
    params.privateMapKey = signature.value(QStringLiteral("privMapEncrypt")).toString();
    params.roomId = room;
    engine.enterRoom(params, av::AppScene::VideoCall);
    const int result = app.exec();
    engine.setDelegate(nullptr);
    engine.exitRoom();
    return result;
}
