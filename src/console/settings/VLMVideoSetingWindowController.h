// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's settings window ("设置"): on the cloud path (the live's setupview.is_trtc "1") it holds the cloud
// device, encoder, beauty and music settings; otherwise the older path's small screen, whose beauty and whiteness
// levels it passes on to its delegate (the console). The screen is chosen once, when the window is made; the console
// keeps the window for the whole live and shows it again on each choice of the menu's settings item.

#include "console/settings/VLMVideoSetingViewController.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"

#include <QWidget>

class CloudSetingViewController;

namespace av {
class CloudAvClient;
}

class VLMVideoSetingWindowControllerDelegate {
public:
    virtual ~VLMVideoSetingWindowControllerDelegate();
    virtual void setingBeautyValueChange(int level) { Q_UNUSED(level) }
    virtual void setingWhiteValueChange(int level) { Q_UNUSED(level) }
};

class VLMVideoSetingWindowController : public QWidget, public VLMVideoSetingViewControllerDelegate {
    Q_OBJECT
public:
    // `client` is the shared cloud client for the cloud screen (not owned; may be null).
    // The live and the session are the console's; the console closes the window before it goes.
    VLMVideoSetingWindowController(av::CloudAvClient *client, LiveContext &live, UserSession &session,
                                   QWidget *parent = nullptr);

    // Not owned; may be null.
    void setDelegate(VLMVideoSetingWindowControllerDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] VLMVideoSetingWindowControllerDelegate *delegate() const { return m_delegate; }

    // Each screen keeps what the user last chose in it; the cloud screen's music follows whether the local user may
    // play music now (on the stage or not).
    void updateUI();
    // The local user's stage state, for the cloud screen's music.
    void setOnStage(bool onStage);

    [[nodiscard]] VLMVideoSetingViewController *videoSetingVC() const { return m_videoSetingVC; }
    [[nodiscard]] CloudSetingViewController *cloudSetVC() const { return m_cloudSetVC; }

    // ---- VLMVideoSetingViewControllerDelegate ----
    void setingBeautyValueChange(int level) override;
    void setingWhiteValueChange(int level) override;

private:
    void windowDidLoad(av::CloudAvClient *client, LiveContext &live, UserSession &session);

    VLMVideoSetingWindowControllerDelegate *m_delegate = nullptr;
    VLMVideoSetingViewController *m_videoSetingVC = nullptr; // child, or none
    CloudSetingViewController *m_cloudSetVC = nullptr; // child, or none
};
