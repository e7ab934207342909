// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/WindowRoom.h"

WindowRoom::WindowRoom(VLMSocketManageDelegate *owner, LiveContext &live, UserSession &session)
    : m_owner(owner), m_hub(live, session)
{ }

WindowRoom::~WindowRoom() = default;

void WindowRoom::open()
{
    m_opened = true;
    m_hub.initSocket();
}

void WindowRoom::end()
{
    if (m_opened)
        m_hub.closeSocket();
    if (m_hub.delegate() == m_owner)
        m_hub.setDelegate(nullptr);
}
