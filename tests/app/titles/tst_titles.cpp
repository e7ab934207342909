// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Every window and sheet that shows as a window of its own carries a Chinese title of its own, never the program's
// name: the settings, the quiz window and its question screen, the capture picker, the catalog's sheets, the alerts.
#include "catalog/create/VLMDiseaseViewController.h"
#include "catalog/create/VLMInputTxtController.h"
#include "catalog/create/VLMSelectDateController.h"
#include "console/settings/VLMVideoSetingWindowController.h"
#include "console/wall/VLMCaptureSourceWindowController.h"
#include "core/session/AlertPresenter.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/ui/Sheet.h"
#include "interaction/quiz/VLMAnswerDetailViewController.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "FakeAvClients.h"
#include "TestSettings.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <memory>

using WindowMaker = std::function<QWidget *()>;
Q_DECLARE_METATYPE(WindowMaker)

class TestTitles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useTestSettings(); }

    void windowsCarryTheirTitles_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::addColumn<QString>("title");
        QTest::newRow("settings") << WindowMaker([this] {
            return new VLMVideoSetingWindowController(nullptr, m_live, m_session);
        }) << QStringLiteral("设置");
        QTest::newRow("question screen") << WindowMaker([this] {
            VLMSurveyModel survey;
            survey.title = QStringLiteral("心血管知识竞答");
            return new VLMAnswerDetailViewController(m_session, m_live, survey, 0);
        }) << QStringLiteral("心血管知识竞答");
        QTest::newRow("capture picker") << WindowMaker([this] {
            return new VLMCaptureSourceWindowController(m_client);
        }) << QStringLiteral("选择共享内容");
        QTest::newRow("date picker") << WindowMaker([] { return new VLMSelectDateController(QString(), {}); })
                                     << QStringLiteral("选择时间");
        QTest::newRow("text sheet") << WindowMaker([] {
            return new VLMInputTxtController(QStringLiteral("直播标题"), {});
        }) << QStringLiteral("直播标题");
        QTest::newRow("departments") << WindowMaker([] { return new VLMDiseaseViewController({}, {}, {}); })
                                     << QStringLiteral("科室");
        QTest::newRow("confirmation") << WindowMaker([] {
            return Sheet::present(AlertSheet::confirmation(QStringLiteral("您确定要退出直播?")), nullptr);
        }) << QStringLiteral("提示");
        QTest::newRow("alert") << WindowMaker([] { return Sheet::alert(nullptr, QStringLiteral("此直播不允许打赏")); })
                               << QStringLiteral("提示");
    }
    void windowsCarryTheirTitles()
    {
        QFETCH(WindowMaker, make);
        QFETCH(QString, title);
        std::unique_ptr<QWidget> window(make());
        QCOMPARE(window->windowTitle(), title);
    }

    // The quiz window is named after its live, with the live's id.
    void quizWindowCarriesTheLive()
    {
        QCOMPARE(VLMLiveAnswerWindowController::titleFor(QStringLiteral("523"), QStringLiteral("全科医生知识竞答")),
                 QStringLiteral("(直播ID:523)全科医生知识竞答"));
    }

    // The capture picker's sections are named in Chinese.
    void pickerSectionsAreChinese()
    {
        VLMCaptureSourceWindowController picker(m_client);
        QStringList texts;
        for (QLabel *label : picker.findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("屏幕")) && texts.contains(QStringLiteral("窗口")));
        QVERIFY(!texts.contains(QStringLiteral("Screen")) && !texts.contains(QStringLiteral("Window")));
    }

private:
    TestSupport::FakeCloudAvClient m_client;
    TestSupport::TestMode m_testMode;
    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TestTitles)
#include "tst_titles.moc"
