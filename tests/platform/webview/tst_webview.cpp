// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The web view in Qt WebEngine (headless) on pages served over loopback: which pages get the bridge, how messages
// and answers travel, the page dialogs and the no-new-window rule.
#include "platform/web/WebPageView.h"

#include "Standin.h"
#include "TestWaits.h"
#include "WebPageTesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {

using TestSupport::evaluate;
using TestSupport::loadPage;

QByteArray html(const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>start</title></head><body>")
            + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

// A script of the page that posts once the bridge is there.
const QString kPostWhenReady = QStringLiteral(
    "<script>function go(){window.webkit.messageHandlers.JsBridge.postMessage('jsbridge:ping:3:%E5%BC%A0');}"
    "if(window.VelmoraBridge)go();else document.addEventListener('velmora-bridge-ready',go);</script>");

} // namespace

class TestWebView : public QObject {
    Q_OBJECT
private:
    standin::Standin m_site;
    standin::Standin m_other;
    std::atomic<int> m_reloads = 0;

    QUrl siteUrl(const QString &path) const { return QUrl(m_site.baseUrl() + path); }

    void trustSite(WebPageView &view) const
    {
        const quint16 port = m_site.port();
        view.setTrustedSite([port](const QUrl &url) { return url.port() == port; });
    }

private slots:

    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(m_other.start());
        for (standin::Standin *server : {&m_site, &m_other})
            server->http().route(QStringLiteral("/t/post"), [](const standin::Request &) {
                return standin::Reply::raw(200, html(kPostWhenReady), "text/html; charset=utf-8");
            });
        m_site.http().route(QStringLiteral("/t/frame"), [this](const standin::Request &) {
            // A trusted page holding a page of another site: the frame gets nothing.
            return standin::Reply::raw(
                200, html(QStringLiteral("<iframe src=\"%1/t/post\"></iframe>").arg(m_other.baseUrl())),
                "text/html; charset=utf-8");
        });
        m_other.http().route(QStringLiteral("/t/confirm"), [](const standin::Request &) {
            return standin::Reply::raw(200, html(QStringLiteral("<script>confirm('frame');</script>")),
                                       "text/html; charset=utf-8");
        });
        m_site.http().route(QStringLiteral("/t/confirmframe"), [this](const standin::Request &) {
            return standin::Reply::raw(
                200,
                html(QStringLiteral("<iframe onload=\"document.title='loaded'\" src=\"%1/t/confirm\"></iframe>")
                         .arg(m_other.baseUrl())),
                "text/html; charset=utf-8");
        });
        m_site.http().route(QStringLiteral("/t/links"), [](const standin::Request &) {
            return standin::Reply::raw(200,
                                       html(QStringLiteral("<a id=\"one\" target=\"_blank\" href=\"/t/post\">one</a>"
                                                           "<a id=\"two\" target=\"other\" href=\"/t/post\">two</a>")),
                                       "text/html; charset=utf-8");
        });
        m_site.http().route(QStringLiteral("/t/dialogs"), [](const standin::Request &) {
            return standin::Reply::raw(200, html(QString()), "text/html; charset=utf-8");
        });
        // A page that asks and reloads itself; its sixth load asks once more and stops.
        m_site.http().route(QStringLiteral("/t/reloading"), [this](const standin::Request &) {
            const bool last = ++m_reloads >= 6;
            return standin::Reply::raw(
                200,
                html(last ? QStringLiteral("<script>confirm('最后?');document.title='done';</script>")
                          : QStringLiteral("<script>confirm('再来?');location.reload();</script>")),
                "text/html; charset=utf-8");
        });
    }

    void trustedPageTalksBothWays()
    {
        WebPageView view;
        trustSite(view);
        QSignalSpy messages(&view, &WebPageView::bridgeMessage);
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/post"))));
        WAIT_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("jsbridge:ping:3:%E5%BC%A0"));

        // Answers reach the page's own world; a callback given to call() gets its value.
        evaluate(view, QStringLiteral("VelmoraBridge.call('getshareobject','k',function(v){document.title=v;})"));
        WAIT_COMPARE(messages.size(), 2);
        QCOMPARE(messages.last().first().toString(), QStringLiteral("jsbridge:getshareobject:1:k"));
        view.runPageScript(QStringLiteral("VelmoraBridge.ResultCallBack(1,'it\\'s')"));
        WAIT_COMPARE(view.title(), QStringLiteral("it's"));
    }

    void otherSitesGetNoBridge()
    {
        WebPageView view;
        trustSite(view);
        QSignalSpy messages(&view, &WebPageView::bridgeMessage);

        QVERIFY(loadPage(view, QUrl(m_other.baseUrl() + QStringLiteral("/t/post"))));
        QCOMPARE(evaluate(view, QStringLiteral("typeof VelmoraBridge + ' ' + typeof qt")).toString(),
                 QStringLiteral("undefined undefined"));

        // A trusted page with a frame of another site: the frame has no bridge and nothing it does is heard.
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/frame"))));
        QCOMPARE(evaluate(view, QStringLiteral("typeof window.frames[0].postMessage")).toString(),
                 QStringLiteral("function"));
        TestSupport::quietWindow(500);
        QCOMPARE(messages.size(), 0);

        // Messages posted after the view went to another site are dropped, even if the page had the handler.
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/dialogs"))));
        WAIT_VERIFY(evaluate(view, QStringLiteral("typeof VelmoraBridge")).toString() == QLatin1String("object"));
        view.setTrustedSite([](const QUrl &) { return false; });
        evaluate(view, QStringLiteral("JsBridge.postMessage('jsbridge:ping:1:')"));
        TestSupport::quietWindow(300);
        QCOMPARE(messages.size(), 0);
    }

    void dialogsNeverHangThePage()
    {
        WebPageView view;
        view.show();
        trustSite(view);
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/dialogs"))));
        QCOMPARE(evaluate(view, QStringLiteral("alert('x'); 'after'")).toString(), QStringLiteral("after"));

        // confirm() shows a real sheet and answers what the user pressed.
        for (const auto &[button, expected] :
             {std::pair{QStringLiteral("确定"), true}, std::pair{QStringLiteral("取消"), false}}) {
            QTimer::singleShot(200, [button = button] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *box = qobject_cast<QMessageBox *>(w))
                        for (QAbstractButton *b : box->buttons())
                            if (b->text() == button)
                                b->click();
            });
            QCOMPARE(evaluate(view, QStringLiteral("confirm('继续?')")).toBool(), expected);
        }
    }

    void pagesThatAskAgainAndAgainGetNoMoreDialogs()
    {
        WebPageView view;
        trustSite(view);
        int asked = 0;
        view.setConfirmHandler([&asked](const QString &) {
            ++asked;
            return true;
        });
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/dialogs"))));
        // A confirm() loop: three dialogs, then "cancel" at once, and the loop ends.
        QElapsedTimer sinceLastDialog; // started before the last dialog was answered
        sinceLastDialog.start();
        const QString loop = QStringLiteral("var n = 0; for (var i = 0; i < 1000 && confirm('再来?'); i++) n++; n");
        QCOMPARE(evaluate(view, loop).toInt(), WebPageView::kMaxDialogsInRow);
        QCOMPARE(asked, WebPageView::kMaxDialogsInRow);
        QCOMPARE(evaluate(view, QStringLiteral("confirm('还有?')")).toBool(), false);
        QCOMPARE(asked, WebPageView::kMaxDialogsInRow);

        // Neither a new page nor a page that asks and reloads itself starts the count afresh.
        m_reloads = 0;
        view.load(siteUrl(QStringLiteral("/t/reloading")));
        WAIT_COMPARE(view.title(), QStringLiteral("done"));
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/dialogs"))));
        const bool refused = !evaluate(view, QStringLiteral("confirm('新页面')")).toBool();
        if (TestSupport::stillBefore(sinceLastDialog, WebPageView::kDialogQuietPeriodMs)) {
            QVERIFY(refused);
            QCOMPARE(asked, WebPageView::kMaxDialogsInRow);
        }

        // After a quiet period the view may ask again.
        TestSupport::quietWindow(WebPageView::kDialogQuietPeriodMs + 200);
        const int before = asked;
        QCOMPARE(evaluate(view, QStringLiteral("confirm('安静之后')")).toBool(), true);
        QCOMPARE(asked, before + 1);

        // A page of another site, or a frame of one, gets no dialog at all: confirm() and prompt() answer "cancel".
        QVERIFY(loadPage(view, QUrl(m_other.baseUrl() + QStringLiteral("/t/post"))));
        QCOMPARE(evaluate(view, QStringLiteral("confirm('x') + ' ' + prompt('y', 'z')")).toString(),
                 QStringLiteral("false null"));
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/confirmframe"))));
        WAIT_COMPARE(view.title(), QStringLiteral("loaded")); // after the frame's confirm()
        QCOMPARE(asked, before + 1);
    }

    void bridgeMessagesAreBoundedInThePage()
    {
        WebPageView view;
        trustSite(view);
        QSignalSpy messages(&view, &WebPageView::bridgeMessage);
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/dialogs"))));
        WAIT_VERIFY(evaluate(view, QStringLiteral("typeof VelmoraBridge")).toString() == QLatin1String("object"));

        // An oversized message never leaves the page; the next one does.
        evaluate(view, QStringLiteral("JsBridge.postMessage('jsbridge:big:1:' + 'x'.repeat(%1)); 0")
                           .arg(4 * WebPageView::kMaxMessageChars));
        evaluate(view, QStringLiteral("JsBridge.postMessage('jsbridge:small:2:'); 0"));
        WAIT_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("jsbridge:small:2:"));
        QCOMPARE(view.messagesCrossed(), 1);

        // A flood: a burst gets through, then no more than the rate allows.
        QElapsedTimer clock;
        clock.start();
        evaluate(view,
                 QStringLiteral("for (var i = 0; i < 20000; i++) JsBridge.postMessage('jsbridge:ping:' + i + ':'); 0"));
        WAIT_VERIFY(messages.size() > WebPageView::kBridgeBurst / 2);
        TestSupport::quietWindow(300);
        const double allowed = 1 + WebPageView::kBridgeBurst + WebPageView::kBridgePerSecond * clock.elapsed() / 1000.0;
        QVERIFY2(view.messagesCrossed() <= allowed, qPrintable(QString::number(view.messagesCrossed())));
        QVERIFY(messages.size() <= view.messagesCrossed());
    }

    void noNewWindowAndLinksLoseTargets()
    {
        WebPageView view;
        trustSite(view);
        QVERIFY(loadPage(view, siteUrl(QStringLiteral("/t/links"))));
        const QUrl start = view.url();
        evaluate(view, QStringLiteral("document.getElementById('one').click()"));
        WAIT_COMPARE(evaluate(view, QStringLiteral("document.getElementById('two').getAttribute('target')")).toString(),
                     QString());
        QCOMPARE(view.url(), start);

        // The next click opens in the view itself.
        QSignalSpy finished(&view, &WebPageView::loadFinished);
        evaluate(view, QStringLiteral("document.getElementById('two').click()"));
        QVERIFY(finished.wait(TestSupport::timeoutMs()));
        QCOMPARE(view.url().path(), QStringLiteral("/t/post"));
    }
};

QTEST_MAIN(TestWebView)
#include "tst_webview.moc"
