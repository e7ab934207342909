// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "TestWaits.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/OverlaySpinner.h"
#include "core/ui/ProgressOverlay.h"
#include "core/ui/ToastHUD.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {
constexpr int kRemoveMs = 200;
constexpr int kToastMs = 150;
constexpr int kFadeMs = 20;
constexpr int kMarginMs = 300;

std::unique_ptr<QWidget> makeWindow(const QString &title)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->resize(400, 300);
    window->show();
    return window;
}

int overlaysOn(const QWidget *view)
{
    return static_cast<int>(view->findChildren<HNQProgressHUD *>(Qt::FindDirectChildrenOnly).size());
}
} // namespace

class TestOverlays : public QObject {
    Q_OBJECT
private slots:
    // The overlays' timings, shortened; the tests check what happens before and after each of them.
    void initTestCase()
    {
        HNQProgressHUD::setRemoveAfterMs(kRemoveMs);
        ToastHUD::setHideAfterMs(kToastMs);
        ProgressOverlay::setFadeMs(kFadeMs);
    }
    void cleanup() { HNQProgressHUD::dismiss(); }

    void oneOverlayStaysWhereItIs()
    {
        auto a = makeWindow(QStringLiteral("A"));
        auto b = makeWindow(QStringLiteral("B"));
        HNQProgressHUD::showMessage(QStringLiteral("一"), a.get());
        HNQProgressHUD *hud = HNQProgressHUD::shared();
        QVERIFY(hud);
        QCOMPARE(hud->geometry(), a->rect());
        QVERIFY(hud->progressView()->isAnimating());

        HNQProgressHUD::showMessage(QStringLiteral("二"), b.get());
        QCOMPARE(HNQProgressHUD::shared(), hud);
        QCOMPARE(hud->parentWidget(), a.get());
        QCOMPARE(hud->titleLabel()->text(), QStringLiteral("二"));
        QCOMPARE(overlaysOn(a.get()), 1);
        QCOMPARE(overlaysOn(b.get()), 0);

        // It follows its view's size.
        a->resize(500, 350);
        QCOMPARE(hud->geometry(), a->rect());

        HNQProgressHUD::showError(QStringLiteral("<b>失败</b>"), b.get());
        QCOMPARE(hud->tagImageName(), QStringLiteral("error"));
        QVERIFY(!hud->tagImageView()->pixmap().isNull());
        QVERIFY(!hud->progressView()->isVisibleTo(hud));
        QVERIFY(!hud->progressView()->isAnimating());
        QCOMPARE(hud->titleLabel()->textFormat(), Qt::PlainText);
    }

    void dismissWithNothingShown()
    {
        QVERIFY(!HNQProgressHUD::shared());
        HNQProgressHUD::dismiss();
        QVERIFY(!HNQProgressHUD::shared());
        QTest::ignoreMessage(QtWarningMsg, "Progress overlay not shown: no view to show it on");
        HNQProgressHUD::showMessage(QStringLiteral("no view"), nullptr);
        QVERIFY(!HNQProgressHUD::shared());
    }

    void parentDestroyed()
    {
        auto gone = makeWindow(QStringLiteral("gone"));
        HNQProgressHUD::showMessage(QStringLiteral("a"), gone.get());
        QVERIFY(HNQProgressHUD::shared());
        gone.reset();
        QVERIFY(!HNQProgressHUD::shared());
        HNQProgressHUD::dismiss();

        auto a = makeWindow(QStringLiteral("A"));
        HNQProgressHUD::showMessage(QStringLiteral("b"), a.get());
        QVERIFY(HNQProgressHUD::shared());
        QCOMPARE(HNQProgressHUD::shared()->parentWidget(), a.get());
    }

    // A success's or error's timed removal takes only the message it showed: a later message stays, and a removal
    // pending for an overlay whose window is gone does nothing.
    void timedRemovalOnlyTakesItsOwnMessage()
    {
        auto a = makeWindow(QStringLiteral("A"));
        {
            auto gone = makeWindow(QStringLiteral("gone"));
            HNQProgressHUD::showSuccess(QStringLiteral("x"), gone.get());
        }
        QVERIFY(!HNQProgressHUD::shared());

        HNQProgressHUD::showSuccess(QStringLiteral("已保存"), a.get());
        QCOMPARE(HNQProgressHUD::shared()->tagImageName(), QStringLiteral("success"));
        HNQProgressHUD::showMessage(QStringLiteral("加载中"), a.get());
        TestSupport::quietWindow(kRemoveMs + kMarginMs); // both earlier removals are due now
        HNQProgressHUD *hud = HNQProgressHUD::shared();
        QVERIFY(hud);
        QCOMPARE(hud->titleLabel()->text(), QStringLiteral("加载中"));
        QVERIFY(hud->isVisible());

        QElapsedTimer sinceShown;
        sinceShown.start();
        HNQProgressHUD::showError(QStringLiteral("失败"), a.get());
        QTest::qWait(kRemoveMs / 2);
        if (TestSupport::stillBefore(sinceShown, kRemoveMs))
            QCOMPARE(HNQProgressHUD::shared(), hud);
        WAIT_VERIFY(!HNQProgressHUD::shared());
        WAIT_COMPARE(overlaysOn(a.get()), 0);
    }

    void toastWithoutViewGoesAway()
    {
        auto first = makeWindow(QStringLiteral("first"));
        auto last = makeWindow(QStringLiteral("last"));
        QWidget *expected = QApplication::activeWindow() ? QApplication::activeWindow() : last.get();
        QCOMPARE(ToastHUD::defaultView(), expected);

        QElapsedTimer sinceShown;
        sinceShown.start();
        QPointer<ProgressOverlay> toast = ToastHUD::showError(QStringLiteral("网络错误"));
        QVERIFY(toast);
        QCOMPARE(toast->parentWidget(), expected);
        QCOMPARE(toast->labelText(), QStringLiteral("网络错误"));
        QCOMPARE(toast->mode(), ProgressOverlay::Mode::CustomView);
        QCOMPARE(toast->customView()->size(), QSize(28, 28));
        QTest::qWait(kToastMs / 2);
        QVERIFY(!TestSupport::stillBefore(sinceShown, kToastMs) || toast);
        WAIT_VERIFY(toast.isNull());
    }

    void defaultViewIsLastShownWindow()
    {
        if (QApplication::activeWindow())
            QSKIP("this platform keeps an active window");
        auto first = makeWindow(QStringLiteral("first"));
        auto last = makeWindow(QStringLiteral("last"));
        QCOMPARE(ToastHUD::defaultView(), last.get());
        last->hide();
        QCOMPARE(ToastHUD::defaultView(), first.get());
    }

    void progressMessageStaysUntilHidden()
    {
        auto a = makeWindow(QStringLiteral("A"));
        QPointer<ProgressOverlay> message = ToastHUD::showMessage(QStringLiteral("加载中…"), a.get());
        QVERIFY(message);
        QVERIFY(message->dimBackground());
        QCOMPARE(ProgressOverlay::HUDForView(a.get()), message.data());
        TestSupport::quietWindow(kToastMs + kFadeMs + kMarginMs); // longer than a toast stays
        QVERIFY(message);

        ToastHUD::hideHUDForView(a.get());
        QVERIFY(message->isHiding());
        QVERIFY(!ProgressOverlay::HUDForView(a.get()));
        WAIT_VERIFY(message.isNull());
        ToastHUD::hideHUDForView(a.get()); // nothing left to hide

        // The overlay never outlives its view.
        QPointer<ProgressOverlay> orphan = ToastHUD::showSuccess(QStringLiteral("ok"), a.get());
        a.reset();
        QVERIFY(orphan.isNull());
    }
};

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
