// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The application's window opener as screens see it, recording the launches. While it lives it stands in for the
// session's window opener; the one before it is put back when it goes.

#include "core/session/AppWindows.h"
#include "core/session/PZSingleton.h"

#include <QStringList>

struct LaunchRecorder : AppWindows {
    QStringList byEntry;
    QStringList byId; // "id|title"
    int myLives = 0;

    LaunchRecorder() : m_before(PZSingleton::getInstance()->appWindows())
    {
        PZSingleton::getInstance()->setAppWindows(this);
    }
    ~LaunchRecorder() override { PZSingleton::getInstance()->setAppWindows(m_before); }
    LaunchRecorder(const LaunchRecorder &) = delete;
    LaunchRecorder &operator=(const LaunchRecorder &) = delete;

    void launchLiveWithLive(const VLMLiveListCellModel &e, QWidget *) override { byEntry << e.effectiveId(); }
    void launchLiveWithID(const QString &id, const QString &title, QWidget *) override
    {
        byId << id + QLatin1Char('|') + title;
    }
    void showMyLivesWindow() override { ++myLives; }
    void showLoginWindow() override { }
    void showHomeWindow() override { }
    void closeHomeWindow() override { }
    [[nodiscard]] QWidget *loginWindow() const override { return nullptr; }
    void openWebLaunchLink(const QString &) override { }
    void closeLiveConsole(std::function<void()> done) override { done(); }
    void closeRecordingViewer(std::function<void()> done) override { done(); }
    void closeLiveWindows(std::function<void()> then) override { then(); }
    void openInBrowser(const QUrl &) override { }

private:
    AppWindows *m_before;
};
