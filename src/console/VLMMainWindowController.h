// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live window: holds the console, sizes itself from the screen (two thirds of it, at most all of it, at least
// half of it) and passes the live id to the console. The launch operation opens it and stores it in the session.

#include "console/VLMMainViewController.h"

#include <QWidget>

class VLMMainWindowControllerDelegate {
public:
    virtual ~VLMMainWindowControllerDelegate();
    virtual void liveWindowDidclose() = 0;
};

class VLMMainWindowController : public QWidget, public VLMMainViewControllerDelegate {
    Q_OBJECT
public:
    // The console is handed `session` (the signed-in user's, outliving the window).
    VLMMainWindowController(UserSession &session, av::LegacyAvStack *legacy, QWidget *parent = nullptr);

    // Passes the id to the console, which keeps it in its live's context and starts.
    void setLiveID(const QString &liveID);
    [[nodiscard]] QString liveID() const { return m_console->liveID(); }

    void setDelegate(VLMMainWindowControllerDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] VLMMainViewController *contentViewController() const { return m_console; }

    // Asks the console to leave the live.
    void closeLive();
    // The console's close callback: tells the window's delegate once and drops it.
    void liveWindowDidclose() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMMainViewController *m_console = nullptr;
    VLMMainWindowControllerDelegate *m_delegate = nullptr;
};
