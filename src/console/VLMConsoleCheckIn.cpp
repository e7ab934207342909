// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/VLMConsoleCheckIn.h"

#include "core/pages/VLMCheckInfoDataEngine.h"
#include "core/web/VLMCheckInfoViewController.h"

#include <QWidget>

VLMConsoleCheckIn::VLMConsoleCheckIn(QWidget *console) : QObject(console), m_console(console)
{ }

void VLMConsoleCheckIn::roomJoined(const QString &liveId, const QString &checkinfo)
{
    if (checkinfo != QLatin1String("1") || m_checkInfoVC || m_asking)
        return;
    m_asking = true;
    VLMCheckInfoDataEngine::checkinfoWithLive_id(
        liveId, this, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            m_asking = false;
            if (error) {
                qWarning().noquote() << "checkinfo:" << error->description;
                return;
            }
            const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
            if (data.value(QStringLiteral("required")).toVariant().toString() == QLatin1String("1"))
                addCheckInfoViewWith(data);
        });
}

void VLMConsoleCheckIn::addCheckInfoViewWith(const QJsonObject &data)
{
    if (m_checkInfoVC)
        return;
    m_checkInfoVC = new VLMCheckInfoViewController(data, m_console);
    connect(m_checkInfoVC, &VLMCheckInfoViewController::checkInfoRemoveFromSuperView, this,
            &VLMConsoleCheckIn::checkInfoRemoveFromSuperView);
    m_checkInfoVC->raise();
    m_checkInfoVC->show();
}

void VLMConsoleCheckIn::checkInfoRemoveFromSuperView()
{
    if (m_checkInfoVC)
        m_checkInfoVC->deleteLater();
    m_checkInfoVC = nullptr;
}
