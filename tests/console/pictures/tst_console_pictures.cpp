// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The console's pictures as a person sees them: the bottom bar, the side menu and an online row show pictures
// (never an image's name or a letter), each button that shows only a picture says in its tooltip what it does, and
// a row with a raised hand looks different from an idle one.
#include "console/bar/LiveBottomToolsViewController.h"
#include "console/menu/VLMMenuViewController.h"
#include "console/online/VLMOnlineUserCellView.h"

#include "core/ui/ButtonStyle.h"
#include "core/ui/ImageCatalogue.h"
#include "core/ui/ImageView.h"

#include "TestSettings.h"
#include "WidgetPixels.h"

#include <QPushButton>
#include <QTest>

namespace {

const QString kOwn = QStringLiteral("10003");

LiveDetailModel live()
{
    LiveDetailModel detail;
    detail.video._id = QStringLiteral("502");
    detail.video.is_show_gift = QStringLiteral("1");
    detail.video.has_survey = QStringLiteral("1");
    detail.setupview.is_trtc = QStringLiteral("1");
    detail.setupview.layout_mode = QStringLiteral("1");
    detail.setupview.is_show_online_list = QStringLiteral("1");
    LecturerModel host;
    host._id = QStringLiteral("10002");
    detail.zhubo.append(host);
    return detail;
}

QImage paint(QWidget *widget)
{
    return TestSupport::paintedImage(*widget);
}

int visiblePixels(const QImage &image)
{
    return TestSupport::visiblePixels(image, 60);
}

// A button that shows a catalogue picture and no title, paints it and names its action.
void verifyPictureButton(QPushButton *button)
{
    QVERIFY(button);
    const QString image = ButtonStyle::pictureOf(button);
    QVERIFY2(ImageCatalogue::contains(image), qPrintable(button->objectName() + QStringLiteral(": ") + image));
    QVERIFY2(button->text().isEmpty(), qPrintable(button->objectName()));
    QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    QVERIFY2(visiblePixels(paint(button)) > 40, qPrintable(button->objectName()));
    // What it draws is the catalogue's picture of that name.
    const QImage drawn = button->icon().pixmap(button->iconSize(), 1.0).toImage();
    QCOMPARE(drawn, ImageCatalogue::pixmap(image, button->iconSize(), ImageCatalogue::State::Normal, 1.0).toImage());
}

// A stage state change as the console hands it on from the room.
void postStatus(LiveBottomToolsViewController &bar, const QString &uasid, int state)
{
    VLMOnlineUserModel member;
    member.uasid = uasid;
    member.interactStatus = state;
    bar.userStatusChnange(member);
}

} // namespace

class TstConsolePictures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useTestSettings(); }

    void barButtonsArePictures()
    {
        setSession(false);
        QWidget window;
        window.resize(1280, 40);
        auto *bar = new LiveBottomToolsViewController(m_live, m_session, &window);
        bar->setLiveInfo(live());
        bar->viewDidLoad();
        bar->resize(1280, 40);
        for (QPushButton *button :
             {bar->btn_shared(), bar->btn_daShang(), bar->btn_gift(), bar->btn_upHand(), bar->btn_mic(),
              bar->btn_camera(), bar->btn_survey(), bar->updataLayoutBtn(), bar->btn_desktopShared()}) {
            verifyPictureButton(button);
            if (QTest::currentTestFailed())
                return;
        }

        // A raised hand is another picture, and says how to lower it.
        const QImage idle = paint(bar->btn_upHand());
        postStatus(*bar, kOwn, VLMOnlineUserModel::HandRaised);
        QCOMPARE(ButtonStyle::pictureOf(bar->btn_upHand()), QStringLiteral("liveBottom_3_d"));
        QCOMPARE(bar->btn_upHand()->toolTip(), QStringLiteral("放下手"));
        QVERIFY(paint(bar->btn_upHand()) != idle);
    }

    void menuItemsArePictures()
    {
        setSession(true);
        VLMMenuViewController menu(m_live, m_session);
        menu.resize(65, 600);
        menu.viewDidLoad();
        QCOMPARE(menu.dataAry().size(), 3);
        QHash<QString, QImage> shown;
        for (int row = 0; row < menu.dataAry().size(); ++row) {
            VLMMenuCellView *cell = menu.cellView(row);
            auto *image = cell->findChild<ImageView *>();
            QVERIFY(image);
            QCOMPARE(image->imageName(), cell->shownImageName());
            QVERIFY(ImageCatalogue::contains(image->imageName()));
            QVERIFY(!cell->toolTip().isEmpty());
            QVERIFY(visiblePixels(paint(image)) > 40);
            shown.insert(cell->shownImageName(), paint(image));
        }
        // The selected item's picture is another one than the same item unselected.
        menu.selectRow(1);
        QCOMPARE(menu.cellView(0)->shownImageName(), QStringLiteral("people_default"));
        QVERIFY(paint(menu.cellView(0)->findChild<ImageView *>()) != shown.value(QStringLiteral("people_selected")));
        QVERIFY(visiblePixels(paint(menu.quality())) > 20);
    }

    // The host's row of a member with a raised hand shows the hand; the same row for an idle member does not,
    // though both buttons read "邀请互动". Platform and speaker switch are pictures.
    void onlineRowShowsTheRaisedHand()
    {
        setSession(true);
        VLMOnlineUserCellView cell(m_live, m_session);
        cell.resize(300, 44);
        const auto member = [](int state, const QString &platform = QStringLiteral("osx")) {
            auto m = std::make_shared<VLMOnlineUserModel>();
            m->uasid = QStringLiteral("10004");
            m->nickname = QStringLiteral("成员");
            m->platform = platform;
            m->interactStatus = state;
            return m;
        };
        cell.setModel(member(VLMOnlineUserModel::Idle));
        const QImage idle = paint(&cell);
        cell.setModel(member(VLMOnlineUserModel::HandRaised));
        const QImage raised = paint(&cell);
        QCOMPARE(cell.actionButton()->text(), QStringLiteral("邀请互动"));
        QVERIFY(cell.handShown());
        auto *hand = cell.findChild<ImageView *>(QStringLiteral("upHandIconView"));
        QVERIFY(hand && ImageCatalogue::contains(hand->imageName()));
        QVERIFY(visiblePixels(paint(hand)) > 10);
        QVERIFY(raised != idle);

        cell.setModel(member(VLMOnlineUserModel::Idle, QStringLiteral("web")));
        auto *platform = cell.findChild<ImageView *>(QStringLiteral("deviceIconView"));
        QCOMPARE(platform->imageName(), QStringLiteral("222222"));
        QVERIFY(visiblePixels(paint(platform)) > 10);
        verifyPictureButton(cell.setSpeakerBtn());
    }

private:
    // The user and the live the panels are handed, as the console hands its own.
    void setSession(bool host)
    {
        UserModel user;
        user.user_id = kOwn;
        user.nickname = QStringLiteral("李医生");
        m_session.setUsermodel(user);
        m_live.setLiveInfo(live(), kOwn);
        m_live.setSelfIsHost(host);
        m_live.setIsSpeaker(false);
    }

    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstConsolePictures)
#include "tst_console_pictures.moc"
