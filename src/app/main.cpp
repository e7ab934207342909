// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "app/AppRoot.h"
#include "core/session/UserSession.h"
#include "platform/app/InterfaceFont.h"
#include "platform/app/QtTranslations.h"
#include "platform/app/SingleInstance.h"
#include "platform/app/StartWarmUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The font configuration and the credential store's library load beside the application object.
    StartWarmUp warmUp;
    // Qt::AA_ShareOpenGLContexts is not set here: it would load the OpenGL driver at every start. The web view makes
    // the shared context the web engine needs when the first page opens.
    QApplication app(argc, argv);
    warmUp.waitForFonts();
    // Chinese text, and members' emoji in colour.
    InterfaceFont::apply();
    QApplication::setApplicationName(QStringLiteral("velmora"));
    // The name windows and alerts show: a window's title is followed by it, and a window without one shows it.
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QtTranslations::install(app);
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

    // The signed-in session of this run, handed to the composition root.
    UserSession session;
    AppRoot root(session);
    AppDelegate &delegate = root.delegate();
    QObject::connect(&instance, &SingleInstance::linkReceived, &delegate, &AppDelegate::handleURLEvent);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);

    delegate.applicationWillFinishLaunching();
    for (const QString &link : links)
        delegate.handleURLEvent(link);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
