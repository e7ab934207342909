// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VLMVoiceView.h"

#include <QTimer>

VLMVoiceView::VLMVoiceView(QWidget *parent) : ImageView(QStringLiteral("voice1"), parent)
{
    startAnimation();
}

void VLMVoiceView::startAnimation()
{
    m_voice = 1;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(300);
        connect(m_timer, &QTimer::timeout, this, &VLMVoiceView::timerAction);
    }
    m_timer->start();
}

void VLMVoiceView::timerAction()
{
    setImageName(QStringLiteral("voice%1").arg(m_voice));
    if (++m_voice >= 4)
        m_voice = 1;
}

void VLMVoiceView::endAnimation()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}
