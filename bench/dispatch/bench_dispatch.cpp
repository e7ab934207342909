// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The room hub's receiver on a mix of received frames like a busy live's (mostly chat, device and slide updates, some
// stage traffic, joins and peer commands), beside a bare JSON parse of the same frames. Frames are pretty-printed
// text, as the server sends them. Target: dispatching costs at most 1.5 times the bare parse.
#include "RoomNullReceivers.h"

#include "core/session/PZSingleton.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

QString frame(const QString &action, int from, const QJsonObject &data)
{
    const QJsonObject message{{QStringLiteral("code"), 200},
                              {QStringLiteral("action"), action},
                              {QStringLiteral("from_id"), from},
                              {QStringLiteral("data"), data},
                              {QStringLiteral("message"), QString()}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

QJsonObject member(int uasid)
{
    return {{QStringLiteral("uasid"), uasid},
            {QStringLiteral("nickname"), QStringLiteral("观众%1").arg(uasid)},
            {QStringLiteral("avatar"), QStringLiteral("avatars/%1.png").arg(uasid)},
            {QStringLiteral("platform"), QStringLiteral("osx")},
            {QStringLiteral("is_admin"), QStringLiteral("0")},
            {QStringLiteral("mic_name"), QStringLiteral("normal")},
            {QStringLiteral("cam_name"), QString()},
            {QStringLiteral("interactStatus"), 1}};
}

// One hundred frames in the proportions of a live's traffic.
QList<QString> recordedMix()
{
    QList<QString> frames;
    for (int i = 0; i < 100; ++i) {
        const int who = 20000 + i;
        const int kind = i % 20;
        if (kind < 8) {
            frames.append(
                frame(QStringLiteral("push_message_text"), who,
                      {{QStringLiteral("chat_message"),
                        QJsonObject{{QStringLiteral("id"), 5000 + i},
                                    {QStringLiteral("uasid"), who},
                                    {QStringLiteral("nickname"), QStringLiteral("观众%1").arg(who)},
                                    {QStringLiteral("avatar"), QStringLiteral("avatars/%1.png").arg(who)},
                                    {QStringLiteral("content"),
                                     QStringLiteral("老师讲得很清楚，请问第%1页的数据来源是？").arg(i)},
                                    {QStringLiteral("created_at"), QStringLiteral("2026-12-16 19:30:00")},
                                    {QStringLiteral("updated_at"), QStringLiteral("2026-12-16 19:30:00")}}}}));
        } else if (kind < 11) {
            frames.append(frame(QStringLiteral("push_live_status"), who,
                                {{QStringLiteral("push_live_status_data"),
                                  QJsonObject{{QStringLiteral("device_info"),
                                               QJsonObject{{QStringLiteral("mic_in_use"), QStringLiteral("normal")},
                                                           {QStringLiteral("cam_in_use"), QString()}}}}}}));
        } else if (kind < 13) {
            frames.append(
                frame(QStringLiteral("push_media_sync"), 10001,
                      {{QStringLiteral("media_sync_data"),
                        QJsonObject{{QStringLiteral("page_fileid"), 77},
                                    {QStringLiteral("page"), i},
                                    {QStringLiteral("page_filepath"), QStringLiteral("slides/77/%1.png").arg(i)}}}}));
        } else if (kind == 13) {
            frames.append(frame(QStringLiteral("push_layout_sync"), 10001,
                                {{QStringLiteral("layout_sync_data"),
                                  QJsonObject{{QStringLiteral("layout"), QStringLiteral("ppt")},
                                              {QStringLiteral("ppt_folder_speak"),
                                               QJsonObject{{QStringLiteral("folder_id"), 77},
                                                           {QStringLiteral("speak_id"), 10001}}}}}}));
        } else if (kind == 14) {
            frames.append(frame(QStringLiteral("grab_mic"), who,
                                {{QStringLiteral("grab_mic_success"), who}, {QStringLiteral("grab_mic_member"), who}}));
        } else if (kind == 15) {
            frames.append(
                frame(QStringLiteral("hold_mic"), 10001,
                      {{QStringLiteral("hold_mic_success"), who}, {QStringLiteral("hold_mic_granted"), who}}));
        } else if (kind == 16) {
            frames.append(frame(QStringLiteral("join_room"), who, {{QStringLiteral("room_member_join"), member(who)}}));
        } else if (kind == 17) {
            frames.append(frame(
                QStringLiteral("room_member_offline"), who,
                {{QStringLiteral("room_member_offline"),
                  QJsonObject{{QStringLiteral("uasid"), who}, {QStringLiteral("platform"), QStringLiteral("osx")}}}}));
        } else if (kind == 18) {
            frames.append(frame(QStringLiteral("send_to_room_member"), 10001,
                                {{QStringLiteral("raw"), QJsonObject{{QStringLiteral("cmd"), 3001}}}}));
        } else {
            frames.append(frame(QStringLiteral("send_to_all_room_member"), who,
                                {{QStringLiteral("raw"),
                                  QJsonObject{{QStringLiteral("cmd"), 3009},
                                              {QStringLiteral("data"),
                                               QJsonObject{{QStringLiteral("gift_id"), 3},
                                                           {QStringLiteral("name"), QStringLiteral("鲜花")}}}}}}));
        }
    }
    return frames;
}

struct Setup {
    Setup()
    {
        // The receiver's log lines are switched off, as in a release configuration.
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*=false"));
        PZSingleton *session = PZSingleton::getInstance();
        UserModel user;
        user.user_id = QStringLiteral("10005");
        session->setUsermodel(user);
        LiveDetailModel live;
        live.video.room_id = QStringLiteral("880501");
        live.setupview.is_trtc = QStringLiteral("1");
        LecturerModel host;
        host._id = QStringLiteral("10001");
        live.zhubo = {host};
        session->setLiveInfo(live);
        hub->setAlertPresenter(std::make_unique<roomtest::AnsweringPresenter>());
        panels.attach(hub);
        hub->setCurrentSpeakID(QStringLiteral("10001"));
    }
    VLMSocketManage *hub = new VLMSocketManage(
        PZSingleton::getInstance()->live(),
        PZSingleton::getInstance()->session()); // the one live of the run, kept to the end of the process
    roomtest::NullPanels panels;
    QList<QString> frames = recordedMix();
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_Dispatch(benchmark::State &state)
{
    VLMSocketManage *hub = setup().hub;
    const QList<QString> &frames = setup().frames;
    for (auto _ : state) {
        for (const QString &f : frames)
            hub->didReceiveData(f, 0);
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}

void BM_BareParse(benchmark::State &state)
{
    const QList<QString> &frames = setup().frames;
    for (auto _ : state) {
        for (const QString &f : frames) {
            QJsonDocument doc = QJsonDocument::fromJson(f.toUtf8());
            benchmark::DoNotOptimize(doc);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}

} // namespace

BENCHMARK(BM_BareParse);
BENCHMARK(BM_Dispatch);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
