// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The cover upload of the create-a-live form: the picked picture, as JPEG with its own pixels, in one multipart POST
// to the production API's "uploadimg" with the three thumbnail sizes the server is to make. Sent straight through
// the HTTP client with its own short list of common parameters (no language).

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class UserSession;

namespace VLMCoverUpload {

// The paths the server answers.
struct Cover {
    QString file; // "data"."file"
    QString thumb; // "data"."thumb"."800,400"
    QString small; // "data"."thumb"."486,292"
    QString little; // "data"."thumb"."180,180"
};

inline constexpr qint64 kMaxReplyBytes = 64 * 1024;
inline constexpr int kTimeoutMs = 60000;

// The JPEG sent for a picture: its pixels unchanged, its recorded size 350 x 175 points.
[[nodiscard]] QByteArray jpegForUpload(const QImage &picture);

// The cover of a code-200 reply object; an error text for any other reply (the reply's "error_msg").
struct Outcome {
    std::optional<Cover> cover;
    QString error;
};
[[nodiscard]] Outcome readReply(const QJsonObject &reply);

// Uploads the picture with the session's access token; `done` runs once on the main thread unless `context` has gone.
void upload(const UserSession &session, const QImage &picture, QObject *context,
            std::function<void(const Outcome &outcome)> done);

} // namespace VLMCoverUpload
