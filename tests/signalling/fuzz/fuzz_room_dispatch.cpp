// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Feeds arbitrary bytes to the room hub's receiver as if they had arrived on the room socket, with every panel
// registered, so that every dispatch path can be reached.
#include "RoomNullReceivers.h"

#include "signalling/hub/VLMSocketManage.h"
#include "core/session/PZSingleton.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

roomtest::NullPanels *g_panels = nullptr;

void setUpSession()
{
    PZSingleton *session = PZSingleton::getInstance();
    UserModel user;
    user.user_id = QStringLiteral("10005");
    session->setUsermodel(user);
    LiveDetailModel live;
    live.video.room_id = QStringLiteral("880501");
    live.setupview.is_trtc = QStringLiteral("0");
    LecturerModel host;
    host._id = QStringLiteral("10001");
    live.zhubo = {host};
    live.zhuchiren = {host};
    session->setLiveInfo(live);
    session->setSelfIsHost(true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*=false"));
    setUpSession();
    VLMSocketManage *hub = VLMSocketManage::getInstance();
    hub->setAlertPresenter(std::make_unique<roomtest::AnsweringPresenter>());
    g_panels = new roomtest::NullPanels;
    g_panels->attach(hub);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    VLMSocketManage *hub = VLMSocketManage::getInstance();
    hub->didReceiveData(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), 0);
    // Keep the session the same for every input: speaker changes write to it.
    if (PZSingleton::getInstance()->liveInfo()->speak.size() > 64)
        setUpSession();
    return 0;
}
