// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The address of a recorded live's course page on the product's web site: the site's base, "/api/v1", the page path
// the live names, and the query live_id, platform "osx" and the user's access token. Every value is percent-encoded;
// the token goes only to the web site over https. A live without a page path has no page.

#include <QString>
#include <QUrl>

#include <optional>

namespace VLMCoursePage {

[[nodiscard]] std::optional<QUrl> urlFor(const QString &pagePath, const QString &liveId, const QString &accessToken);

} // namespace VLMCoursePage
