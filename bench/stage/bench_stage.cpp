// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// One event of a live's room against the console's member model with its online list shown offscreen: a member
// leaving and joining again, and a stage change, in rooms of 100 and 10,000 members; and one message appended to a
// chat of 100 and 10,000 messages. The per-event cost at 10,000 should be at most twice the cost at 100: no event
// reloads or re-sorts the whole list.
#include "console/chat/VLMChatViewController.h"
#include "console/online/VLMOnlineUserViewController.h"
#include "console/stage/VLMOnlineUserListModel.h"

#include "core/session/PZSingleton.h"
#include "signalling/hub/RoomReceived.h"

#include <QApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

VLMOnlineUserModel member(int i)
{
    VLMOnlineUserModel m;
    m.uasid = QString::number(20000 + i);
    m.platform = QStringLiteral("osx");
    m.nickname = QStringLiteral("成员%1").arg(i);
    return m;
}

struct ShownList {
    explicit ShownList(int n)
        : model(PZSingleton::getInstance()->live(), PZSingleton::getInstance()->session()),
          panel(&model, VLMRoomRequests::none(), PZSingleton::getInstance()->live(),
                PZSingleton::getInstance()->session())
    {
        panel.resize(250, 550);
        panel.show();
        QList<VLMOnlineUserModel> members;
        for (int i = 0; i < n; ++i)
            members.append(member(i));
        model.addUsersWithArray(members);
        QCoreApplication::processEvents();
    }
    VLMOnlineUserListModel model;
    VLMOnlineUserViewController panel;
};

// A member from anywhere in the list leaves and joins again (at the end).
void BM_LeaveAndJoin(benchmark::State &state)
{
    const int n = int(state.range(0));
    ShownList list(n);
    int k = 0;
    for (auto _ : state) {
        const VLMOnlineUserModel m = member(k);
        list.model.removeUserWithModel(m);
        list.model.addUserWithModel(m);
        k = (k + 7919) % n;
    }
    state.counters["per_event_ns"] =
        benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A member anywhere in the list raises or lowers the hand.
void BM_StageChange(benchmark::State &state)
{
    const int n = int(state.range(0));
    ShownList list(n);
    int k = 0;
    for (auto _ : state) {
        const QString id = QString::number(20000 + k);
        list.model.updateStatusUserID(id, list.model.statusOfID(id) == 2 ? 1 : 2); // always a change
        k = (k + 7919) % n;
    }
    state.counters["per_event_ns"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

QJsonObject chatMessage(int id)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("uasid"), 20001},
            {QStringLiteral("nickname"), QStringLiteral("成员")},
            {QStringLiteral("content"), QStringLiteral("第 %1 条消息，内容长短不一，换行也要算进高度里。").arg(id)}};
}

// A message arrives in a chat that already holds n.
void BM_ChatAppend(benchmark::State &state)
{
    const int n = int(state.range(0));
    VLMChatViewController chat(PZSingleton::getInstance()->live(), PZSingleton::getInstance()->session());
    chat.resize(250, 250);
    chat.show();
    QList<TopicMessageModel> history;
    for (int i = 1; i <= n; ++i)
        history.append(RoomReceived::chatMessageFrom(chatMessage(i)));
    chat.addMessages(history);
    QCoreApplication::processEvents();
    int id = n;
    for (auto _ : state)
        chat.addMessage(RoomReceived::chatMessageFrom(chatMessage(++id))); // decoded as the hub decodes it
    state.counters["per_event_ns"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_LeaveAndJoin)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageChange)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatAppend)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UserModel user;
    user.user_id = QStringLiteral("10001");
    PZSingleton::getInstance()->setUsermodel(user);
    LiveDetailModel detail;
    detail.setupview.is_trtc = QStringLiteral("1");
    PZSingleton::getInstance()->setLiveInfo(detail);
    PZSingleton::getInstance()->setSelfIsHost(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
