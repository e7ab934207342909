// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The process-wide video settings record (PZSingleton::videoConfig): text keys to text values. Going on stage on the
// cloud path writes every key with its default; the settings window shows the record and writes the key of each
// control the user changes. A key that is missing (nothing written yet) reads as its default.

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace VideoConfig {

inline constexpr char kVideoResolution[] = "videoResolution";
inline constexpr char kVideoFps[] = "videoFps";
inline constexpr char kVideoBitrate[] = "videoBitrate";
inline constexpr char kBeauty[] = "beauty";
inline constexpr char kWhiteness[] = "whiteness";
inline constexpr char kRuddiness[] = "ruddiness";
inline constexpr char kLocalMirror[] = "localMirror";
inline constexpr char kRemoteMirror[] = "remoteMirror";
inline constexpr char kLocalRotation[] = "localRotation";
inline constexpr char kRemoteRotation[] = "remoteRotation";

// Every key with its default text.
[[nodiscard]] const QVariantMap &defaults();
// The key's text, or its default when the record lacks it.
[[nodiscard]] QString value(const QVariantMap &config, const char *key);
// Writes every key with its default, replacing what was there.
void writeDefaults(QVariantMap &config);

// The encoder resolutions in list order ("160x160" ... "1280x720") and the identifier handed to the encoder.
[[nodiscard]] QStringList resolutionTexts();
[[nodiscard]] std::optional<int> resolutionId(const QString &text);
// The frame rates in list order ("15fps", "20fps", "24fps") and their frames per second.
[[nodiscard]] QStringList fpsTexts();
[[nodiscard]] std::optional<int> fpsValue(const QString &text);

} // namespace VideoConfig
