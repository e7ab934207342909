// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// QR-code login: the client fetches a code and polls its state; a demo "scan" is an admin call that a test, or a
// person following the printed line, makes in place of the phone app.
#include "Standin.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QUuid>

#include <qrencode.h>

#include <memory>

namespace standin {
namespace {

// The lifetime used until the config route puts another one into QrState.
constexpr int kDefaultExpireSeconds = 120;
constexpr int kModulePixels = 6;
// The light border on each side, counted in modules: a code 29 modules wide gives (29 + 2 * 2) * 6
// = 198 pixels a side.
constexpr int kQuietModules = 2;

// One issued code. The scan route sets scanned, granted or refused; only the check of a granted
// code sets logined. Expiry is not kept as a status: the check works it out from age and
// expireSeconds.
struct QrCode {
    QString token;
    QElapsedTimer age;
    // Copied from QrState when the code is issued, so a later config call does not change codes
    // already out.
    int expireSeconds = kDefaultExpireSeconds;
    QString status = QStringLiteral("free"); // free, scanned, granted, refused, logined
    QString userId;
};

struct QrState {
    QList<QrCode> codes; // oldest first
    int expireSeconds = kDefaultExpireSeconds;

    // The pointer leads into codes, so it must be used before the list is appended to or trimmed.
    // Null means the token is unknown or its code was dropped.
    QrCode *find(const QString &token)
    {
        for (QrCode &c : codes)
            if (c.token == token)
                return &c;
        return nullptr;
    }
};

// Draws the code module by module, each as a square of kModulePixels. Gives an empty array when
// the text cannot be encoded.
QByteArray qrPng(const QString &text)
{
    // Version 0 lets the library pick the smallest symbol that fits; the last argument keeps
    // lower-case letters as they are, which the token needs to be found again.
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    const int size = (code->width + 2 * kQuietModules) * kModulePixels;
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < kModulePixels; ++dy)
                    for (int dx = 0; dx < kModulePixels; ++dx)
                        image.setPixel((x + kQuietModules) * kModulePixels + dx,
                                       (y + kQuietModules) * kModulePixels + dy, qRgb(0, 0, 0));
    QRcode_free(code);
    return encodedImage(image, "PNG");
}

} // namespace

// The user record as clients may see it: password and role are taken out, and company_id gives way
// to the whole company object, which is added only when the ids match.
QJsonObject userDetail(const Standin &standin, const QJsonObject &user)
{
    QJsonObject detail = user;
    detail.remove(QStringLiteral("password"));
    detail.remove(QStringLiteral("role"));
    detail.insert(QStringLiteral("avatar"), standin.avatarAddress(user));
    const QString companyId = detail.take(QStringLiteral("company_id")).toString();
    // data() cannot be called on a const Standin, hence the cast; the company is only read.
    const QJsonObject company = const_cast<Standin &>(standin).data().value(QStringLiteral("company")).toObject();
    if (!companyId.isEmpty() && company.value(QStringLiteral("uas_company_id")).toString() == companyId)
        detail.insert(QStringLiteral("company"), company);
    return detail;
}

// A code goes from fetch to scan to check: fetch appends it as free, scan writes the status and
// the user into it, and check reports the status and turns granted into a session.
void registerQrRoutes(Standin &standin)
{
    // Each route's lambda holds a share of the state, which keeps it alive after this function
    // returns.
    auto state = std::make_shared<QrState>();
    HttpServer &http = standin.http();

    http.route(QStringLiteral("/api/v1/qrcodefetch"), [&standin, state](const Request &) {
        QrCode code;
        code.token = QStringLiteral("qr-") + QUuid::createUuid().toString(QUuid::Id128);
        code.expireSeconds = state->expireSeconds;
        // Started before the append, because the list stores a copy and the check reads the copy's
        // timer.
        code.age.start();
        state->codes.append(code);
        // Bounds the list: the 51st code pushes out the oldest, whose token is then answered with
        // 404.
        while (state->codes.size() > 50)
            state->codes.removeFirst();
        qInfo().noquote() << "velmora-standin: QR code issued; to scan it as the demo host run:"
                          << QStringLiteral("curl -s '%1/__admin/qr/scan?user_id=10001'").arg(standin.baseUrl());
        return Standin::ok(
            QJsonObject{{QStringLiteral("qrcode_base64"),
                         QStringLiteral("data:image/png;base64,") + QString::fromLatin1(qrPng(code.token).toBase64())},
                        {QStringLiteral("oauth_qrcode_token"), code.token},
                        {QStringLiteral("oauth_qrcode_token_expire"), code.expireSeconds}});
    });

    http.route(QStringLiteral("/api/v1/qrcodecheck"), [&standin, state](const Request &r) {
        QrCode *code = state->find(r.param(QStringLiteral("oauth_qrcode_token")));
        if (!code)
            return Standin::error(404, QStringLiteral("二维码不存在"));
        // Comes before the granted case, so a grant not collected in time is lost. With 120
        // seconds, 120000 ms still passes and 120001 ms is expired. A used code keeps saying
        // logined however old it is.
        if (code->status != QLatin1String("logined") && code->age.elapsed() > code->expireSeconds * 1000LL)
            return Standin::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("expired")}});
        if (code->status == QLatin1String("granted")) {
            // The session is handed out once; later checks of the same code only say it was used.
            const auto user = standin.user(code->userId);
            code->status = QStringLiteral("logined");
            if (!user)
                return Standin::error(404, QStringLiteral("no such user"));
            const Standin::Tokens tokens = standin.issueTokens(code->userId);
            return Standin::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("granted")},
                                           {QStringLiteral("user_detail"), userDetail(standin, *user)},
                                           {QStringLiteral("user_access_token"), tokens.access},
                                           {QStringLiteral("user_refresh_token"), tokens.refresh}});
        }
        return Standin::ok(QJsonObject{{QStringLiteral("status"), code->status}});
    });

    // The phone app's part. user_id: who scans; token: which code (the latest when absent);
    // status: scanned (seen, not confirmed), granted (confirmed, the default) or refused.
    http.route(QStringLiteral("/__admin/qr/scan"), [&standin, state](const Request &r) {
        const QString userId = r.param(QStringLiteral("user_id"));
        if (!standin.user(userId))
            return Standin::error(404, QStringLiteral("no such user"));
        // A token that is given but unknown ends in null and the 404 below; it does not fall back
        // to the latest code.
        QrCode *code = r.has(QStringLiteral("token")) ? state->find(r.param(QStringLiteral("token")))
                       : state->codes.isEmpty()       ? nullptr
                                                      : &state->codes.last();
        if (!code)
            return Standin::error(404, QStringLiteral("no QR code issued yet"));
        const QString status =
            r.has(QStringLiteral("status")) ? r.param(QStringLiteral("status")) : QStringLiteral("granted");
        static const QStringList allowed{QStringLiteral("scanned"), QStringLiteral("granted"),
                                         QStringLiteral("refused")};
        if (!allowed.contains(status))
            return Standin::error(400, QStringLiteral("status must be scanned, granted or refused"));
        // Until a check has collected the grant, a further scan may still change the status, for
        // instance from scanned to granted or from granted to refused.
        if (code->status == QLatin1String("logined"))
            return Standin::error(409, QStringLiteral("this code was used already"));
        code->status = status;
        code->userId = userId;
        qInfo().noquote() << "velmora-standin: QR code" << status << "by user" << userId;
        return Standin::ok(QJsonObject{{QStringLiteral("token"), code->token}, {QStringLiteral("status"), status}});
    });

    // Lifetime (seconds) of the codes issued from now on: /__admin/qr/config?expire=35
    http.route(QStringLiteral("/__admin/qr/config"), [state](const Request &r) {
        bool ok = false;
        const int expire = r.param(QStringLiteral("expire")).toInt(&ok);
        // A missing or non-numeric value leaves ok false; zero is accepted.
        if (!ok || expire < 0)
            return Standin::error(400, QStringLiteral("expire must be a number of seconds"));
        state->expireSeconds = expire;
        return Standin::ok();
    });
}

} // namespace standin
