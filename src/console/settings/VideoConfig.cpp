// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/settings/VideoConfig.h"

#include "platform/av/CloudAvClient.h"

#include <array>
#include <utility>

namespace VideoConfig {

namespace {

constexpr std::array<std::pair<const char *, int>, 8> kResolutions{{
    {"160x160", av::Resolution160x160},
    {"320x180", av::Resolution320x180},
    {"320x240", av::Resolution320x240},
    {"480x480", av::Resolution480x480},
    {"640x360", av::Resolution640x360},
    {"640x480", av::Resolution640x480},
    {"960x540", av::Resolution960x540},
    {"1280x720", av::Resolution1280x720},
}};

constexpr std::array<int, 3> kFps{15, 20, 24};

} // namespace

const QVariantMap &defaults()
{
    static const QVariantMap values{
        {QLatin1String(kVideoResolution), QStringLiteral("640x360")},
        {QLatin1String(kVideoFps), QStringLiteral("15")},
        {QLatin1String(kVideoBitrate), QStringLiteral("800")},
        {QLatin1String(kBeauty), QStringLiteral("7")},
        {QLatin1String(kWhiteness), QStringLiteral("3")},
        {QLatin1String(kRuddiness), QStringLiteral("3")},
        {QLatin1String(kLocalMirror), QStringLiteral("0")},
        {QLatin1String(kRemoteMirror), QStringLiteral("0")},
        {QLatin1String(kLocalRotation), QStringLiteral("0")},
        {QLatin1String(kRemoteRotation), QStringLiteral("0")},
    };
    return values;
}

QString value(const QVariantMap &config, const char *key)
{
    const QString name = QLatin1String(key);
    const auto it = config.constFind(name);
    return it != config.constEnd() ? it->toString() : defaults().value(name).toString();
}

void writeDefaults(QVariantMap &config)
{
    for (auto it = defaults().constBegin(); it != defaults().constEnd(); ++it)
        config.insert(it.key(), it.value());
}

QStringList resolutionTexts()
{
    QStringList texts;
    for (const auto &[text, id] : kResolutions)
        texts.append(QLatin1String(text));
    return texts;
}

std::optional<int> resolutionId(const QString &text)
{
    for (const auto &[name, id] : kResolutions)
        if (text == QLatin1String(name))
            return id;
    return std::nullopt;
}

QStringList fpsTexts()
{
    QStringList texts;
    for (int fps : kFps)
        texts.append(QStringLiteral("%1fps").arg(fps));
    return texts;
}

std::optional<int> fpsValue(const QString &text)
{
    for (int fps : kFps)
        if (text == QStringLiteral("%1fps").arg(fps))
            return fps;
    return std::nullopt;
}

} // namespace VideoConfig
