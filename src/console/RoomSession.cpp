// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/RoomSession.h"

RoomSession::RoomSession(VLMSocketManageDelegate *owner) : m_owner(owner)
{ }

RoomSession::~RoomSession() = default;

void RoomSession::open()
{
    m_opened = true;
    m_hub.initSocket();
}

void RoomSession::end()
{
    if (m_opened)
        m_hub.closeSocket();
    if (m_hub.delegate() == m_owner)
        m_hub.setDelegate(nullptr);
}
