// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/settings/VLMBGMPlayList.h"

#include "platform/av/CloudAvClient.h"

#include <QPointer>

namespace {

constexpr int kStartVolume = 50;

} // namespace

VLMBGMPlayList::VLMBGMPlayList(av::CloudAvClient *client, QObject *parent) : QObject(parent), m_client(client)
{ }

void VLMBGMPlayList::prepare()
{
    if (m_client)
        m_client->setBGMVolume(kStartVolume);
    m_list.clear();
    m_currentSelect = 0;
    m_isOpenLoop = true;
    m_isBGMPlaying = false;
    emit changed();
}

bool VLMBGMPlayList::checkBGMIsAdd(const QString &path) const
{
    for (const VLMBGMModel &entry : m_list)
        if (entry.path == path)
            return true;
    return false;
}

void VLMBGMPlayList::addPaths(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.isEmpty() || checkBGMIsAdd(path))
            continue;
        const bool first = m_list.isEmpty();
        m_list.append({path, first});
        if (first) {
            m_currentSelect = 0;
            playWithBgm(0);
        }
    }
    emit changed();
}

void VLMBGMPlayList::setCurrent(int index)
{
    m_currentSelect = index;
    for (int i = 0; i < m_list.size(); ++i)
        m_list[i].isPlaying = i == index;
}

void VLMBGMPlayList::stopMusic()
{
    ++m_generation; // what the stopped playback still reports no longer counts
    if (m_client)
        m_client->stopBGM();
}

void VLMBGMPlayList::playWithBgm(int index)
{
    if (index < 0 || index >= m_list.size())
        return;
    stopMusic();
    m_isBGMPlaying = true;
    const int generation = m_generation;
    emit changed();
    if (!m_client)
        return;
    const QPointer<VLMBGMPlayList> self(this);
    m_client->playBGM(
        m_list.at(index).path,
        [self, generation](int err) {
            // A file that cannot be played is not shown as playing.
            if (err != 0 && self && self->m_generation == generation && self->m_isBGMPlaying) {
                ++self->m_generation;
                self->m_isBGMPlaying = false;
                emit self->changed();
            }
        },
        [self, generation](qint64 elapsedMs, qint64 totalMs) {
            if (self && totalMs > 0 && elapsedMs >= totalMs)
                self->finished(generation);
        },
        [self, generation](int err) {
            if (!self)
                return;
            if (err == 0)
                self->finished(generation);
            else
                self->interrupted(generation);
        });
}

void VLMBGMPlayList::interrupted(int generation)
{
    // The client stopped the music itself (the local user left the stage): nothing plays, nothing moves on.
    if (generation != m_generation || !m_isBGMPlaying)
        return;
    ++m_generation;
    m_isBGMPlaying = false;
    emit changed();
}

void VLMBGMPlayList::finished(int generation)
{
    if (generation != m_generation || !m_isBGMPlaying)
        return;
    ++m_generation; // once per playback
    if (!m_isOpenLoop || m_list.isEmpty()) {
        m_isBGMPlaying = false;
        emit changed();
        return;
    }
    qint64 next = m_currentSelect + 1;
    if (next >= m_list.size())
        next = 0;
    setCurrent(int(next));
    playWithBgm(int(next));
}

void VLMBGMPlayList::selectRow(int row)
{
    if (row < 0 || row >= m_list.size())
        return;
    setCurrent(row);
    playWithBgm(row);
}

bool VLMBGMPlayList::stopOrPlay()
{
    if (m_isBGMPlaying) {
        m_isBGMPlaying = false;
        stopMusic();
        emit changed();
        return true;
    }
    if (m_list.isEmpty())
        return false;
    playWithBgm(int(m_currentSelect));
    return true;
}

void VLMBGMPlayList::setOpenLoop(bool on)
{
    m_isOpenLoop = on;
    emit changed();
}

void VLMBGMPlayList::setVolume(int volume)
{
    if (m_client)
        m_client->setBGMVolume(volume);
}

VLMBGMPlayList::DeleteResult VLMBGMPlayList::deleteRow(int row)
{
    if (row < 0 || row >= m_list.size())
        return DeleteResult::Ignored;
    if (row == m_currentSelect) {
        if (m_isBGMPlaying)
            return DeleteResult::RefusedPlaying;
        m_list.removeAt(row);
        setCurrent(0);
    } else {
        m_list.removeAt(row);
        if (row < m_currentSelect)
            --m_currentSelect;
    }
    emit changed();
    return DeleteResult::Removed;
}
