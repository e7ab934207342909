// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/DeviceInfo.h"

#include <QFile>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

namespace DeviceInfo {

QString machineUuid()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

QString systemVersion()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    int parts[3] = {qMax(0, os.majorVersion()), qMax(0, os.minorVersion()), qMax(0, os.microVersion())};
    if (os.type() == QOperatingSystemVersion::Unknown) {
        // Linux: the distribution's release ("12", "22.04"), else the kernel's.
        QString text = QSysInfo::productVersion();
        if (text.isEmpty() || text == QLatin1String("unknown"))
            text = QSysInfo::kernelVersion();
        const auto match = QRegularExpression(QStringLiteral("(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(text);
        for (int i = 0; i < 3; ++i)
            parts[i] = match.captured(i + 1).toInt();
    }
    return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
}

QString modelIdentifier()
{
    QFile product(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (product.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(product.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QSysInfo::currentCpuArchitecture();
}

} // namespace DeviceInfo
