// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMJSManager.h"

#include "core/pages/VLMJSMessage.h"
#include "core/session/AppWindows.h"
#include "core/session/CatalogSheets.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/settings/WebSite.h"
#include "core/web/VLMWebPageHost.h"
#include "core/web/VLMWebViewController.h"
#include "platform/PageValueStore.h"
#include "platform/web/WebPageView.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

namespace {

// A stored value as the page reads it back: texts as they are, other values as JSON text; nothing as "".
QString answerText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QString idText(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

} // namespace

QString VLMJSManager::accessToken() const
{
    return m_session ? m_session->getAccesstoken() : QString();
}

VLMJSManager *VLMJSManager::shareManager()
{
    static VLMJSManager *manager = new VLMJSManager;
    return manager;
}

bool VLMJSManager::solveJSActivityWithControl(QWidget *controller, WebPageView *webView, const QString &text)
{
    m_baseViewController = controller;
    m_baseWebView = webView;
    const std::optional<VLMJSMessage> message = VLMJSMessage::parse(text);
    if (!message)
        return true;
    m_callbackId = message->callbackId;
    const QString command = message->lowerCommand();
    qInfo().noquote() << "bridge command:" << command;

    if (command == QLatin1String("opentopic")) {
        notYetOpen("打开话题");
    } else if (command == QLatin1String("opensystemnotice") || command == QLatin1String("openfeedback")) {
        const bool notice = command == QLatin1String("opensystemnotice");
        QUrl address(WebSite::apiBase()
                     + (notice ? QStringLiteral("/systemnoticedetail") : QStringLiteral("/feedbackdetail")));
        // The id is the page's text: it goes in as one query value, never as part of the address.
        address.setQuery(
            QUrlQuery{{QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(message->parameters))}});
        openWebSheet(notice ? QStringLiteral("系统消息") : QStringLiteral("反馈消息"),
                     WebSite::pageAddress(address, accessToken()));
    } else if (command == QLatin1String("collection")) {
        notYetOpen("收藏、取消收藏");
    } else if (command == QLatin1String("openshare")) {
        notYetOpen("打开分享页面");
    } else if (command == QLatin1String("openpicturepreview")) {
        notYetOpen("打开图片");
    } else if (command == QLatin1String("settingwebview")) {
        qInfo("bridge: settingwebview");
    } else if (command == QLatin1String("openactivityview")) {
        openActivity(message->dictionary().value_or(QJsonObject()), message->wrapped());
    } else if (command == QLatin1String("closeactivityview")) {
        dismissController();
    } else if (command == QLatin1String("setshareobject")) {
        const std::optional<QJsonObject> parameters = message->dictionary();
        const QJsonValue key = parameters ? parameters->value(QStringLiteral("key")) : QJsonValue();
        if (key.isString() && !key.toString().isEmpty())
            PageValueStore::shared().setValue(key.toString(), parameters->value(QStringLiteral("data")));
    } else if (command == QLatin1String("getshareobject")) {
        answer(m_callbackId, answerText(PageValueStore::shared().value(message->decodedAgain())));
    } else if (command == QLatin1String("validatentoken")) {
        notYetOpen("validatentoken");
    } else if (command == QLatin1String("wechatopeninfo")) {
        notYetOpen("wechatopeninfo");
    }
    return false;
}

void VLMJSManager::openActivity(const QJsonObject &parameters, const QString &wrapped)
{
    const QString model = parameters.value(QStringLiteral("model")).toString();
    static const QHash<QString, const char *> notOpen{
        {QStringLiteral("news"), "打开新闻"},
        {QStringLiteral("topic"), "话题"},
        {QStringLiteral("insidelive"), "打开内部无公开的直播任务列表"},
        {QStringLiteral("companyqrcode"), "打开扫一扫"},
        {QStringLiteral("add_calendar_event"), "添加到日历"},
        {QStringLiteral("shortvideo"), "打开短视频页面"},
        {QStringLiteral("subscribe"), "打开订阅页面"},
    };
    if (const auto it = notOpen.constFind(model); it != notOpen.constEnd()) {
        notYetOpen(*it);
    } else if (model == QLatin1String("live") || model == QLatin1String("direct_live")) {
        const QString id = idText(parameters.value(QStringLiteral("id")));
        if (id.isEmpty())
            return;
        if (m_windows)
            m_windows->launchLiveWithID(id, QString(), m_baseViewController);
        else
            qInfo() << "launch: no window opener for live" << id;
        if (model == QLatin1String("direct_live"))
            dismissController();
    } else if (model == QLatin1String("mycreatedlive")) {
        pushToMyCreateLive();
    } else if (model == QLatin1String("companylive")) {
        if (m_catalogSheets && m_baseViewController)
            m_catalogSheets->showCompanyLives(m_baseViewController, wrapped);
    } else if (model == QLatin1String("createlivemeeting")) {
        pushToCreateLiveWithJsonStr(wrapped);
    } else if (model == QLatin1String("webview")) {
        pushToWebViewWith(parameters);
    } else if (model == QLatin1String("datetime")) {
        openSelectDateController();
    }
}

void VLMJSManager::executeJSFunction(const QString &script)
{
    if (m_baseWebView)
        m_baseWebView->runPageScript(script);
}

void VLMJSManager::answer(int callbackId, const QString &value)
{
    if (m_baseWebView)
        m_baseWebView->runPageScript(VLMJSMessage::answerScript(callbackId, value));
}

void VLMJSManager::notYetOpen(const char *what)
{
    qInfo("bridge: %s", what);
    QWidget *window = m_baseViewController ? m_baseViewController->window() : nullptr;
    PZSingleton::showAlertWithContent(QStringLiteral("暂未开放"), window);
}

void VLMJSManager::dismissController()
{
    // A page shown as its own sheet or window closes; a page inside another screen stays.
    if (m_baseViewController && m_baseViewController->isWindow())
        m_baseViewController->close();
}

void VLMJSManager::openWebSheet(const QString &title, const QUrl &address)
{
    if (!m_baseViewController)
        return;
    auto *sheet = new VLMWebViewController(m_session ? m_session->screen_height() : 0);
    sheet->setTitleStr(title);
    sheet->setUrlStr(address);
    VLMWebPageHost::presentAsSheet(sheet, m_baseViewController);
}

void VLMJSManager::pushToWebViewWith(const QJsonObject &parameters)
{
    const QJsonObject data = parameters.value(QStringLiteral("data")).toObject();
    const QUrl path(data.value(QStringLiteral("path")).toString());
    // Only a web address over a private transport opens; a page cannot make the client open a local file.
    if (!AppSettings::isPrivateTransport(path))
        return;
    const QString title = data.value(QStringLiteral("header")).toObject().value(QStringLiteral("title")).toString();
    openWebSheet(title, WebSite::pageAddress(path, accessToken()));
}

void VLMJSManager::openSelectDateController()
{
    if (!m_catalogSheets || !m_baseViewController)
        return;
    // The picked date goes to the page that asked, with its callback id, whichever page speaks in between.
    m_catalogSheets->showDatePicker(m_baseViewController,
                                    [view = m_baseWebView, id = m_callbackId](const QString &picked) {
                                        if (view)
                                            view->runPageScript(VLMJSMessage::answerScript(id, picked));
                                    });
}

void VLMJSManager::pushToCreateLiveWithJsonStr(const QString &jsonStr)
{
    if (!m_catalogSheets || !m_baseViewController)
        return;
    QPointer<QWidget> controller = m_baseViewController;
    m_catalogSheets->showCreateLiveForm(controller, jsonStr, [this, controller] {
        QTimer::singleShot(kMyCreatedLivesDelayMs, this, [this, controller] {
            if (controller && m_catalogSheets)
                m_catalogSheets->showMyCreatedLives(controller);
        });
    });
}

void VLMJSManager::pushToMyCreateLive()
{
    if (m_catalogSheets && m_baseViewController)
        m_catalogSheets->showMyCreatedLives(m_baseViewController);
}
