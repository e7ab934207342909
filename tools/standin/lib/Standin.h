// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The local stand-in of the outside services: the product's JSON API, the room WebSocket server and the CDN, all on
// one loopback port, with demo data and test controls under "/__admin/". Tests make one in-process and talk to it
// over real sockets; the velmora-standin program serves the same for the demo.
//
// Each area of the API lives in its own file and registers its routes from Standin's constructor.

#include "StandinHttp.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace standin {

class Standin : public QObject {
    Q_OBJECT
public:
    explicit Standin(QObject *parent = nullptr);
    ~Standin() override;

    bool start(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_http->port(); }
    [[nodiscard]] QString baseUrl() const { return m_http->baseUrl(); }
    [[nodiscard]] HttpServer &http() { return *m_http; }

    // ---- envelope ----------------------------------------------------------------------------------------------
    static Reply ok(const QJsonValue &data = QJsonValue());
    static Reply error(int code, const QString &message);

    // ---- demo data (tools/standin/data/demo.json), changeable by tests ----------------------------------------
    [[nodiscard]] QJsonObject &data() { return m_data; }
    [[nodiscard]] std::optional<QJsonObject> user(const QString &id) const;
    [[nodiscard]] std::optional<QJsonObject> live(const QString &id) const;
    [[nodiscard]] QJsonArray lives() const { return m_data.value(QStringLiteral("lives")).toArray(); }
    // Lives kept nowhere but made from their id when one is asked for (the company catalog's generated lives):
    // live() answers with them when the demo data has no live of that id. Not among lives().
    using LiveGenerator = std::function<std::optional<QJsonObject>(const QString &id)>;
    void setLiveGenerator(LiveGenerator generator) { m_liveGenerator = std::move(generator); }

    // ---- sessions ------------------------------------------------------------------------------------------------
    struct Tokens {
        QString access;
        QString refresh;
    };
    Tokens issueTokens(const QString &userId);
    [[nodiscard]] std::optional<QString> userForAccessToken(const QString &token) const;
    [[nodiscard]] std::optional<QString> userForRefreshToken(const QString &token) const;
    // The access tokens issued to a user (the room server checks its signed URLs with them).
    [[nodiscard]] QStringList accessTokensOf(const QString &userId) const;
    void revokeTokens(const QString &userId);
    // The user of a request's "accesstoken", or nothing.
    [[nodiscard]] std::optional<QString> caller(const Request &request) const;

    // ---- CDN -----------------------------------------------------------------------------------------------------
    [[nodiscard]] QString cdnUrl() const { return baseUrl() + QStringLiteral("/cdn"); }
    [[nodiscard]] QString cdnKey() const { return m_cdnKey; }
    [[nodiscard]] QString cdnTime() const { return m_cdnTime; }
    // Files the CDN serves, by path ("lives/1/timeline.json").
    void putCdnFile(const QString &path, const QByteArray &content);
    // The signed CDN address of a path, as a client makes it from the CDN data.
    [[nodiscard]] QString signedCdnUrl(const QString &path) const;
    // A user's avatar as the service sends it with the user's details, in the room and in the live's people: a
    // picture of the CDN as its full address on this stand-in's own loopback address; an empty or already full
    // address unchanged. (Comments carry the bare CDN path, which the client signs itself.)
    [[nodiscard]] QString avatarAddress(const QJsonObject &user) const;

private:
    void registerAdminRoutes();
    void registerCdnRoutes();

    HttpServer *m_http = nullptr;
    QJsonObject m_data;
    QHash<QString, QString> m_accessTokens; // token -> user id
    QHash<QString, QString> m_refreshTokens; // token -> user id
    QString m_cdnKey;
    QString m_cdnTime;
    QHash<QString, QByteArray> m_cdnFiles;
    LiveGenerator m_liveGenerator;
};

// Routes of the API areas, each in its own file.
void registerQrRoutes(Standin &standin);
void registerListRoutes(Standin &standin);
void registerLiveRoutes(Standin &standin);
void registerSurveyRoutes(Standin &standin);
void registerRecordingRoutes(Standin &standin);
// The short real clip that recorded videos are served as (made at build time); empty when it was not made.
[[nodiscard]] QByteArray recordingClip();
void registerWebRoutes(Standin &standin);

// The meeting-number login's signature: lowercase hex SHA-256 of "key-appid-timestamp-content".
[[nodiscard]] QString webinarSignature(const QString &key, const QString &appid, const QString &timestamp,
                                       const QString &content);
void registerStageRoutes(Standin &standin);
void registerCatalogRoutes(Standin &standin);
void registerGiftRoutes(Standin &standin);
// Decks, materials, their conversion and the file library (StandinSlides.cpp).
void registerSlideRoutes(Standin &standin);

// The answer statistics of one quiz question from the answers submitted so far: "yes_count" (answers that chose
// exactly the right options), "wrong_count" and "options_count" (how many answers chose each option).
[[nodiscard]] QJsonObject surveyStatistics(Standin &standin, const QString &surveyId, const QString &questionId);

// A picture encoded in an image format ("PNG", "JPG").
[[nodiscard]] QByteArray encodedImage(const QImage &image, const char *format);
// A drawn picture of the demo data: the cover of a demo live ("lives/<id>/cover.jpg", when that live has it as its
// cover) or of the generated catalog ("catalog/<n>.jpg"), or a user's avatar ("avatars/<id>.png"); nothing for other
// paths (StandinCovers.cpp).
[[nodiscard]] std::optional<QByteArray> demoPicture(const Standin &standin, const QString &path);
// The departments of the company catalog, as the company page's "topmenu" lists them: "id" and "title".
[[nodiscard]] QJsonArray catalogDepartments();

// Ids and flags of the demo data as text, whether they are written as numbers or texts.
[[nodiscard]] QString idText(const QJsonValue &value);
// The user id is among the ids of the list.
[[nodiscard]] bool idListed(const QJsonValue &ids, const QString &userId);
// The user is the live's host or one of its comperes.
[[nodiscard]] bool isLiveAdmin(const QJsonObject &live, const QString &userId);

// A user's record as the login replies and the user details carry it: no password and no role; the company, as an
// object, only for a user of that company.
[[nodiscard]] QJsonObject userDetail(const Standin &standin, const QJsonObject &user);

} // namespace standin
