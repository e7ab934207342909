// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Modules loaded on first use: found in the build tree and loaded once; a missing one is an error where the feature
// is used (a web view saying so, a live that does not open with an alert), never a crash.
#include "app/AppLaunchUi.h"
#include "core/session/PZSingleton.h"
#include "platform/av/AvModule.h"
#include "platform/modules/PlatformModules.h"
#include "platform/web/WebPageView.h"

#include "RecordingAlerts.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TstModules : public QObject {
    Q_OBJECT
private slots:
    void missingModuleIsAnErrorWhereItIsUsed()
    {
        QTemporaryDir empty;
        qputenv("VELMORA_MODULE_PATH", empty.path().toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("VELMORA_MODULE_PATH"); });

        QString error;
        QVERIFY(!platform::moduleInterface<av::Module>(QStringLiteral("av"), &error));
        QVERIFY2(error.contains(QLatin1String("libvelmora-av.so")), qPrintable(error));

        WebPageView view;
        QVERIFY(!view.isAvailable());
        auto *label = view.findChild<QLabel *>();
        QVERIFY(label && label->text().startsWith(QStringLiteral("无法显示网页")));
        QSignalSpy finished(&view, &WebPageView::loadFinished);
        view.load(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), false);

        TestSupport::RecordingAlerts alerts;
        PZSingleton::getInstance()->setAlertPresenter(&alerts);
        const auto noAlerts = qScopeGuard([] { PZSingleton::getInstance()->setAlertPresenter(nullptr); });
        UserSession session;
        AppLaunchUi ui(
            session, [] { return nullptr; }, VLMConsolePanels{});
        ui.openConsole(QStringLiteral("521"), QStringLiteral("直播"));
        QCOMPARE(alerts.texts.size(), 1);
        QVERIFY2(alerts.last().startsWith(QStringLiteral("无法进入直播")), qPrintable(alerts.last()));
        QVERIFY(!PZSingleton::getInstance()->mainWindowC());
    }

    void modulesLoadFromTheBuildTreeOnce()
    {
        QVERIFY(!platform::isModuleLoaded(QStringLiteral("web")));
        WebPageView first;
        QVERIFY(first.isAvailable());
        QVERIFY(platform::isModuleLoaded(QStringLiteral("web")));
        const platform::LoadedModule loaded = platform::loadModule(QStringLiteral("web"));
        QCOMPARE(platform::loadModule(QStringLiteral("web")).instance, loaded.instance);
        QVERIFY(platform::moduleInterface<av::Module>(QStringLiteral("av")));
        // An entry object is only taken as the interface it declares.
        QVERIFY(!platform::moduleInterface<av::Module>(QStringLiteral("web")));
    }
};

QTEST_MAIN(TstModules)
#include "tst_modules.moc"
