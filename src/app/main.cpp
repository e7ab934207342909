// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "AppLaunchUi.h"
#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "home/VLMLiveListTwoWindowController.h"
#include "home/VLMLiveListViewController.h"
#include "home/VLMliveListWindownController.h"
#include "session/LiveLaunch.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));

    // A second start hands its link to the running client and ends.
    const QStringList links = SingleInstance::linksFromArguments(QApplication::arguments(), QStringLiteral("velmora"));
    SingleInstance instance(QStringLiteral("velmora-client"));
    switch (instance.forwardToRunning(links)) {
    case SingleInstance::Forward::HandedOver:
        return 0;
    case SingleInstance::Forward::Refused:
        qWarning("the running client did not take the link");
        return 1;
    case SingleInstance::Forward::NotRunning:
        break;
    }
    instance.listen();

    AppDelegate delegate;
    delegate.setLiveListWindowFactory([] { return new VLMliveListWindownController; });
    VLMLiveListViewController::setMyLivesOpener([] { VLMLiveListTwoWindowController::showShared(); });
    // The launch operation: a launch without a calling screen (a web link) uses the home window.
    AppLaunchUi launchUi([&delegate] { return delegate.livelistWindowC(); });
    LiveLauncher launcher(launchUi);
    LiveLaunch::install(
        [&launcher](const VLMLiveListCellModel &entry, QWidget *controller) {
            launcher.launchLiveWithLive(entry, controller);
        },
        [&launcher](const QString &liveId, const QString &title, QWidget *controller) {
            launcher.launchLiveWithID(liveId, title, controller);
        });
    QObject::connect(&instance, &SingleInstance::linkReceived, &delegate, &AppDelegate::handleURLEvent);

    delegate.applicationWillFinishLaunching();
    for (const QString &link : links)
        delegate.handleURLEvent(link);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
