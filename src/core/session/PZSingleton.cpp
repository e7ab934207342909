// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "PZSingleton.h"

#include "tools/PZTools.h"

#include <QWidget>

#include <algorithm>

PZSingleton *PZSingleton::getInstance()
{
    static PZSingleton *instance = new PZSingleton; // thread-safe first use; lives for the whole process
    return instance;
}

PZSingleton::PZSingleton() = default;

QString PZSingleton::getAccesstoken() const { return m_accessToken; }
QString PZSingleton::getRefreshtoken() const { return m_refreshToken; }
void PZSingleton::setAccesstoken(const QString &token) { m_accessToken = token; }
void PZSingleton::setRefreshtoken(const QString &token) { m_refreshToken = token; }

void PZSingleton::setUsermodel(std::optional<UserModel> user)
{
    m_usermodel = std::move(user);
}

void PZSingleton::setLiveInfo(std::optional<LiveDetailModel> detail)
{
    m_liveInfo = std::move(detail);
    m_isCompere = m_usermodel && checkUserIsCompereWithID(m_usermodel->user_id);
}

QString PZSingleton::getCDNURLWithURL(const QString &path)
{
    if (!m_cdnModel || m_cdnModel->cdn_url.isEmpty())
        return {};
    const QString digest = PZTools::md5(m_cdnModel->cdn_key + m_cdnModel->cdn_time + QLatin1Char('/') + path);
    return m_cdnModel->cdn_url + QLatin1Char('/') + m_cdnModel->cdn_time + QLatin1Char('/') + digest
           + QLatin1Char('/') + path;
}

bool PZSingleton::sameId(const QString &a, const QString &b)
{
    // Ids are compared as 64-bit decimal numbers ("0012" is 12); an empty, non-numeric or non-positive id
    // matches nothing, so a record without an id never grants a role.
    bool okA = false;
    bool okB = false;
    const qint64 x = a.trimmed().toLongLong(&okA);
    const qint64 y = b.trimmed().toLongLong(&okB);
    return okA && okB && x > 0 && x == y;
}

bool PZSingleton::checkUserIsHostWithID(const QString &id) const
{
    return m_liveInfo && !m_liveInfo->zhubo.isEmpty() && sameId(id, m_liveInfo->zhubo.first()._id);
}

bool PZSingleton::checkUserIsCompereWithID(const QString &id) const
{
    if (!m_liveInfo)
        return false;
    return std::any_of(m_liveInfo->zhuchiren.cbegin(), m_liveInfo->zhuchiren.cend(),
                       [&](const LecturerModel &c) { return sameId(id, c._id); });
}

bool PZSingleton::isSpeakerWithModel(const VLMOnlineUserModel &member) const
{
    if (!m_liveInfo || member.uasid.isEmpty())
        return false;
    return std::any_of(m_liveInfo->speak.cbegin(), m_liveInfo->speak.cend(),
                       [&](const LecturerModel &s) { return s.uasid == member.uasid; });
}
