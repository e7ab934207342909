// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The materials panel against the stand-in: the deck list and its start buttons, refused uploads, a PDF upload that
// the stand-in really converts and that is then presented, a file the server cannot convert, deletion, and the file
// library's one commit of files chosen in departments and nested folders, and the library closing on quit.
#include "TestWaits.h"
#include "app/AppRoot.h"
#include "content/materials/VLMDataHouseViewController.h"
#include "content/materials/VLMSlideListDataEngine.h"
#include "content/slides/VLMSlideListViewController.h"

#include "../slides/SlideRoom.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace roomtest;

namespace {

QString writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(i));
    }
    return path;
}

QStringList deckNames(const VLMSlideListViewController &panel)
{
    QStringList names;
    for (const FileFolderModel &deck : panel.dataAry())
        names.append(deck.name);
    return names;
}

} // namespace

class TstMaterials : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_room.start(); }
    void init() { m_room.logInAs(QLatin1String(kHost)); }
    void cleanup()
    {
        delete m_panel.data();
        m_hub.reset();
        m_room.reset();
    }

    void uploadParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("type");
        QTest::newRow("pptx") << "/home/u/Talk.pptx" << true << "Talk.pptx"
                              << "application/vnd.ms-powerpoint";
        QTest::newRow("docx") << "/d/a.b/notes.docx" << true << "notes.docx"
                              << "application/msword";
        QTest::newRow("pdf") << "/d/x.pdf" << true << "x.pdf"
                             << "application/pdf";
        QTest::newRow("upper case") << "/d/scan.JPG" << true << "scan.JPG"
                                    << "";
        QTest::newRow("text") << "/d/read.txt" << true << "read.txt"
                              << "";
        QTest::newRow("no dot") << "/d/README" << false << ""
                                << "";
        QTest::newRow("no slash") << "talk.pdf" << false << ""
                                  << "";
    }
    void uploadParts()
    {
        QFETCH(QString, path);
        QFETCH(bool, sent);
        QFETCH(QString, fileName);
        QFETCH(QString, type);
        const auto part = VLMSlideListDataEngine::uploadPart(path);
        QCOMPARE(part.has_value(), sent);
        if (part) {
            QCOMPARE(part->fileName, fileName);
            QCOMPARE(part->mimeType, type);
        }
    }

    void printingBar_data()
    {
        QTest::addColumn<QJsonValue>("current");
        QTest::addColumn<QJsonValue>("total");
        QTest::addColumn<int>("bar");
        QTest::newRow("3 of 10") << QJsonValue("3") << QJsonValue("10") << 60;
        QTest::newRow("numbers") << QJsonValue(10) << QJsonValue(10) << 200;
        QTest::newRow("total 0") << QJsonValue("0") << QJsonValue("0") << 0;
        QTest::newRow("no total") << QJsonValue("2") << QJsonValue() << 0;
        QTest::newRow("not a number") << QJsonValue("2") << QJsonValue("many") << 0;
        QTest::newRow("beyond") << QJsonValue("12") << QJsonValue("10") << 200;
    }
    void printingBar()
    {
        QFETCH(QJsonValue, current);
        QFETCH(QJsonValue, total);
        QFETCH(int, bar);
        QCOMPARE(VLMSlideListViewController::printingBar(200, current, total), bar);
    }

    void listAndStartButtons()
    {
        makePanel();
        WAIT_COMPARE(deckNames(*m_panel), (QStringList{"介入治疗指南.pdf", "病例讨论.pptx"}));
        QCOMPARE(m_panel->topLabel()->text(), QStringLiteral("资料列表(2)[右键可删除]"));
        QVERIFY(m_panel->cellAt(0)->actionButton()->isVisible());
        QCOMPARE(m_panel->cellAt(0)->actionButton()->text(), QStringLiteral("开始演讲"));
        // While slides are shown nobody gets start buttons; they come back without a reload.
        m_panel->setLayout(RoomLayout::Slides);
        QVERIFY(!m_panel->cellAt(0)->actionButton()->isVisible());
        m_panel->setLayout(RoomLayout::Wall);
        QVERIFY(m_panel->cellAt(1)->actionButton()->isVisible());
        // A viewer never gets them (the slide list still reads the user's roles from the open live).
        PZSingleton::getInstance()->setSelfIsHost(false);
        m_panel->updataActionBtnStatus();
        QVERIFY(!m_panel->cellAt(0)->actionButton()->isVisible());
        // A deck still converting shows "上传中", disabled.
        FileFolderModel converting;
        converting.is_print = QStringLiteral("1");
        converting.print_status = QStringLiteral("printing");
        converting.showActionButton = 1;
        VLMSlideListTableCellView cell;
        cell.setModel(converting);
        QCOMPARE(cell.actionButton()->text(), QStringLiteral("上传中"));
        QVERIFY(!cell.actionButton()->isEnabled());
        converting.is_print = QStringLiteral("0");
        cell.setModel(converting);
        QVERIFY(cell.actionButton()->isEnabled());
    }

    void refusedUploads()
    {
        makePanel();
        QTemporaryDir dir;
        const QString a = writePdf(dir.filePath(QStringLiteral("a.pdf")), 1);
        const QString noDot = dir.filePath(QStringLiteral("README"));
        QFile(noDot).open(QIODevice::WriteOnly);
        m_panel->dragViewDragDropFromFiles({a, a});
        m_panel->fileUploadWithFilePath(dir.path()); // a folder
        m_panel->fileUploadWithFilePath(noDot);
        QCOMPARE(m_room.alerts.texts, (QStringList{"一次只能上传一个文件", "不支持的文件类型", "不支持的文件类型"}));
        QVERIFY(m_room.standin.http().requestsFor(QStringLiteral("/desktop/v1/uploadfile")).isEmpty());
        // The slide list still reads the upload switch from the open live.
        LiveDetailModel live = *PZSingleton::getInstance()->liveInfo();
        live.setupview.is_allow_upload = QStringLiteral("0");
        PZSingleton::getInstance()->setLiveInfo(live);
        m_panel->dragViewDragDropFromFiles({a});
        m_panel->dataWarahouseBtnClick();
        QCOMPARE(m_room.alerts.texts.mid(3), (QStringList{"此直播不允许上传资料", "此直播不允许上传资料"}));
        QVERIFY(!m_panel->library());
    }

    void pdfUploadConvertsAndIsPresented()
    {
        m_room.enterRoom();
        makePanel();
        m_panel->setPollIntervalMs(50);
        WAIT_COMPARE(m_panel->dataAry().size(), 2);
        QTemporaryDir dir;
        m_panel->fileUploadWithFilePath(writePdf(dir.filePath(QStringLiteral("讲稿.pdf")), 3));
        QStringList seen;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (!m_panel->progesView()->isHidden()
                && (seen.isEmpty() || seen.last() != m_panel->progressLabel()->text()))
                seen.append(m_panel->progressLabel()->text());
        });
        sampler.start(5);
        // A second file while this one is under way is refused.
        WAIT_VERIFY(m_panel->isUploading());
        m_panel->fileUploadWithFilePath(dir.filePath(QStringLiteral("讲稿.pdf")));
        QCOMPARE(m_room.alerts.last(), QStringLiteral("有文件正在上传，请稍后再试"));
        WAIT_VERIFY(deckNames(*m_panel).contains(QStringLiteral("讲稿.pdf")) && !m_panel->isUploading());
        sampler.stop();
        QVERIFY(!m_panel->isPolling());
        QVERIFY(seen.contains(QStringLiteral("正在队列")) || seen.contains(QStringLiteral("正在打印:1/3")));
        QVERIFY(seen.contains(QStringLiteral("正在打印:3/3")));
        QCOMPARE(seen.last(), QStringLiteral("正在cdn缓存，即将完成"));
        const FileFolderModel deck = m_panel->dataAry().last();
        QCOMPARE(deck.print_status, QStringLiteral("finished"));

        // Presenting it: the room switches to slides and the presenter's deck holds the three pages.
        m_panel->cellViewActionButtonClickWithMode(deck);
        WAIT_VERIFY(m_room.pane());
        VLMSlideShowViewController *pane = m_room.pane();
        WAIT_COMPARE(pane->dataAry().size(), 3);
        pane->collectionView()->setCurrentRow(2);
        WAIT_VERIFY(!pane->pdfImageView()->imageSize().isEmpty());
        QVERIFY(pane->pdfImageView()->imageSize().height() > pane->pdfImageView()->imageSize().width()); // A4
        QCOMPARE(pane->fileNameLabel()->text(), QStringLiteral("3/3"));
    }

    void lateConversionRepliesAreDropped()
    {
        makePanel();
        m_panel->setPollIntervalMs(50);
        WAIT_COMPARE(m_panel->dataAry().size(), 2);
        // The first poll is answered long after the others.
        standin::Fault slow;
        slow.kind = standin::Fault::Delay;
        slow.delayMs = 600;
        m_room.standin.http().addFault(QStringLiteral("/desktop/v1/fileprintcheck"), slow);
        QTemporaryDir dir;
        m_panel->fileUploadWithFilePath(writePdf(dir.filePath(QStringLiteral("one.pdf")), 1));
        WAIT_VERIFY(deckNames(*m_panel).contains(QStringLiteral("one.pdf")) && !m_panel->isUploading());
        TestSupport::quietWindow(800);
        QVERIFY(m_panel->progesView()->isHidden());
        QVERIFY(!m_panel->isUploading());
        QVERIFY(m_room.alerts.texts.isEmpty());
    }

    void fileTheServerCannotConvert()
    {
        makePanel();
        m_panel->setPollIntervalMs(50);
        WAIT_COMPARE(m_panel->dataAry().size(), 2);
        QTemporaryDir dir;
        QFile office(dir.filePath(QStringLiteral("会议.pptx")));
        QVERIFY(office.open(QIODevice::WriteOnly));
        office.write("not really a presentation");
        office.close();
        m_panel->fileUploadWithFilePath(office.fileName());
        WAIT_COMPARE(m_room.alerts.last(), QStringLiteral("文件转换失败：不支持的文件格式"));
        QVERIFY(!m_panel->isPolling() && !m_panel->isUploading());
        WAIT_COMPARE(m_panel->dataAry().size(), 3);
        const qsizetype polls = m_room.standin.http().requestsFor(QStringLiteral("/desktop/v1/fileprintcheck")).size();
        TestSupport::quietWindow(200);
        QCOMPARE(m_room.standin.http().requestsFor(QStringLiteral("/desktop/v1/fileprintcheck")).size(), polls);
    }

    void deleteAndFailedRelease()
    {
        makePanel();
        WAIT_COMPARE(m_panel->dataAry().size(), 2);
        m_panel->cellViewDeleteWithModel(m_panel->dataAry().first());
        WAIT_COMPARE(deckNames(*m_panel), QStringList{"病例讨论.pptx"});
        QCOMPARE(m_room.alerts.texts.first(), QStringLiteral("确定删除文件:介入治疗指南.pdf"));
        QCOMPARE(m_panel->topLabel()->text(), QStringLiteral("资料列表(1)[右键可删除]"));
        // A release the server refuses starts nothing and says why.
        FileFolderModel gone;
        gone._id = QStringLiteral("7001");
        m_panel->cellViewActionButtonClickWithMode(gone);
        WAIT_COMPARE(m_room.alerts.last(), QStringLiteral("资料不存在"));
        QCOMPARE(m_hub->currentSpeakID(), QString());
    }

    void libraryCommitsEveryChosenFileOnce()
    {
        makePanel();
        WAIT_COMPARE(m_panel->dataAry().size(), 2);
        m_panel->dataWarahouseBtnClick();
        QPointer<VLMDataHouseViewController> library = m_panel->library();
        QVERIFY(library);
        WAIT_COMPARE(library->dataSource().size(), 2); // the folder and one file: the live has the other
        QCOMPARE(library->itemArr().size(), 2);
        QCOMPARE(library->dataSource().at(0).name, QStringLiteral("指南合集"));
        QCOMPARE(library->dataSource().at(1).name, QStringLiteral("冠脉造影图集.pdf"));

        // Nothing chosen: nothing is sent.
        library->commitBtnClick();
        QVERIFY(m_room.standin.http().requestsFor(QStringLiteral("/api/v2/select/file")).isEmpty());

        // A file chosen, unchosen and chosen again.
        for (int i = 0; i < 3; ++i)
            library->clickRow(1);
        QCOMPARE(library->selectID(), QStringList{"9005"});
        // The folder, a file in it, and a file in its sub-folder, left with Back.
        library->clickRow(0);
        QPointer<VLMFolderViewController> folder = library->findChild<VLMFolderViewController *>();
        QVERIFY(folder);
        WAIT_COMPARE(folder->dataSource().size(), 2);
        folder->clickRow(0);
        folder->clickRow(1);
        QPointer<VLMFolderViewController> inner;
        WAIT_VERIFY((inner = folder->findChild<VLMFolderViewController *>()));
        WAIT_COMPARE(inner->dataSource().size(), 1);
        inner->clickRow(0);
        inner->backBtnClick();
        folder->backBtnClick();
        // The same folder again: the file chosen there before is chosen once more.
        library->clickRow(0);
        QPointer<VLMFolderViewController> again;
        WAIT_VERIFY((again = library->findChild<VLMFolderViewController *>()) && again != folder);
        WAIT_COMPARE(again->dataSource().size(), 2);
        again->clickRow(0);
        again->backBtnClick();
        // The other department: a file there too; the current tab again changes nothing.
        library->selectMenuWithIndex(1);
        WAIT_COMPARE(library->dataSource().size(), 2);
        library->clickRow(0);
        library->selectMenuWithIndex(1);
        QCOMPARE(library->dataSource().size(), 2);

        library->commitBtnClick();
        WAIT_VERIFY(!library);
        const auto sent = m_room.standin.http().requestsFor(QStringLiteral("/api/v2/select/file"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("filesystem_id")), QStringLiteral("9005,9002,9004,9007"));
        QCOMPARE(sent.first().param(QStringLiteral("live_id")), QStringLiteral("501"));
        WAIT_COMPARE(m_panel->dataAry().size(), 6);
    }

    void libraryClosesOnQuit()
    {
        AppRoot root;
        makePanel();
        WAIT_COMPARE(m_panel->dataAry().size(), 2);
        m_panel->dataWarahouseBtnClick();
        QPointer<VLMDataHouseViewController> library = m_panel->library();
        QVERIFY(library);
        WAIT_COMPARE(library->dataSource().size(), 2);
        library->clickRow(0);
        QPointer<VLMFolderViewController> folder;
        WAIT_VERIFY((folder = library->findChild<VLMFolderViewController *>()));
        // The application's notice once quitting is certain (after a quit from its menu, confirmed).
        emit root.delegate().exitVelmora();
        WAIT_VERIFY(!library);
        QVERIFY(!folder);
    }

    void libraryStripScroll()
    {
        const QList<int> widths{100, 100, 100, 100, 100};
        QCOMPARE(VLMDataHouseViewController::scrollOffset(widths, 4, 600), 0); // strip narrower than the view
        QCOMPARE(VLMDataHouseViewController::scrollOffset(widths, 0, 200), 0);
        QCOMPARE(VLMDataHouseViewController::scrollOffset(widths, 4, 200), 300);
        QCOMPARE(VLMDataHouseViewController::scrollOffset(widths, 2, 200), 150);
    }

    void libraryWithoutDepartments()
    {
        QJsonObject slides = m_room.standin.data().value(QStringLiteral("slides")).toObject();
        slides.insert(QStringLiteral("diseases"), QJsonArray());
        m_room.standin.data().insert(QStringLiteral("slides"), slides);
        VLMDataHouseViewController library;
        library.setLiveID(QStringLiteral("501"));
        library.loadDiseaseList();
        WAIT_COMPARE(m_room.standin.http().requestsFor(QStringLiteral("/api/v2/get/diseaselist")).size(), 1);
        TestSupport::quietWindow(100);
        QVERIFY(library.itemArr().isEmpty());
        QVERIFY(m_room.standin.http().requestsFor(QStringLiteral("/api/v2/get/filelist")).isEmpty());
        QVERIFY(m_room.standin.http().requestsFor(QStringLiteral("/api/v2/checked/filelist")).isEmpty());
    }

private:
    void makePanel()
    {
        m_panel = new VLMSlideListViewController(m_room.console);
        // The console's room hub, or one of the test's own without a console.
        if (!m_room.console)
            m_hub = std::make_unique<VLMSocketManage>(PZSingleton::getInstance()->live(),
                                                      PZSingleton::getInstance()->session());
        VLMSocketManage *hub = m_room.console ? &m_room.console->hub() : m_hub.get();
        m_panel->setRoom(hub);
        // The console's live, or the standing one the test's steps change through the global without a console.
        m_panel->setLive(m_room.console ? &m_room.console->liveContext() : &PZSingleton::getInstance()->live());
        hub->setSlideListReceiver(m_panel);
        m_panel->resize(250, 400);
        // The room fixture signs in the session put in place and opens its live there.
        m_panel->setSelfUserModel(*PZSingleton::getInstance()->usermodel());
        m_panel->setLiveInfo(*PZSingleton::getInstance()->liveInfo());
        m_panel->setLiveID(QStringLiteral("501"));
        m_panel->show();
    }

    SlideRoom m_room;
    std::unique_ptr<VLMSocketManage> m_hub;
    QPointer<VLMSlideListViewController> m_panel;
};

QTEST_MAIN(TstMaterials)
#include "tst_materials.moc"
