// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/settings/VLMVideoSetingWindowController.h"

#include "console/settings/CloudSetingViewController.h"

#include "core/session/PZSingleton.h"

#include <QVBoxLayout>

VLMVideoSetingWindowControllerDelegate::~VLMVideoSetingWindowControllerDelegate() = default;

VLMVideoSetingWindowController::VLMVideoSetingWindowController(av::CloudAvClient *client, LiveContext &live,
                                                               UserSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("VLMVideoSetingWindowController"));
    setWindowTitle(tr("设置"));
    windowDidLoad(client, live, session);
}

void VLMVideoSetingWindowController::updateUI()
{
    if (m_cloudSetVC)
        m_cloudSetVC->updateMusicAccess();
}

void VLMVideoSetingWindowController::setOnStage(bool onStage)
{
    if (m_cloudSetVC)
        m_cloudSetVC->setOnStage(onStage);
}

void VLMVideoSetingWindowController::windowDidLoad(av::CloudAvClient *client, LiveContext &live, UserSession &session)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto &detail = live.liveInfo();
    if (detail && detail->setupview.is_trtc == QLatin1String("1")) {
        m_cloudSetVC = new CloudSetingViewController(client, live, session, this);
        layout->addWidget(m_cloudSetVC);
        resize(560, 420);
    } else {
        m_videoSetingVC = new VLMVideoSetingViewController(this);
        m_videoSetingVC->setDelegate(this);
        layout->addWidget(m_videoSetingVC);
        resize(360, 200);
    }
}

void VLMVideoSetingWindowController::setingBeautyValueChange(int level)
{
    if (m_delegate)
        m_delegate->setingBeautyValueChange(level);
}

void VLMVideoSetingWindowController::setingWhiteValueChange(int level)
{
    if (m_delegate)
        m_delegate->setingWhiteValueChange(level);
}
