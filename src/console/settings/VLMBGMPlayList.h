// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The background-music list of the settings window and its playback through the cloud client's music player: files
// in the order they were added (no path twice), one current entry, a loop switch that moves on through the list when
// a file ends, and a volume.
//
// The end of a file is taken once per playback, from the completion report or from a progress report that has reached
// the total; reports of a playback that has since been replaced or stopped are ignored. When the client stops the
// music itself (the local user left the stage), the list shows that nothing plays. Everything runs on the main
// thread, where the client reports.

#include "console/settings/VLMBGMModel.h"

#include <QList>
#include <QObject>

namespace av {
class CloudAvClient;
}

class VLMBGMPlayList : public QObject {
    Q_OBJECT
public:
    // Not owned; may be null (nothing is played then).
    explicit VLMBGMPlayList(av::CloudAvClient *client, QObject *parent = nullptr);

    enum class DeleteResult { Removed, RefusedPlaying, Ignored };

    // The start state: the music volume 50, the list empty, loop on, nothing playing.
    void prepare();

    [[nodiscard]] const QList<VLMBGMModel> &BGMListArray() const { return m_list; }
    [[nodiscard]] qint64 currentSelect() const { return m_currentSelect; }
    [[nodiscard]] bool isOpenLoop() const { return m_isOpenLoop; }
    [[nodiscard]] bool isBGMPlaying() const { return m_isBGMPlaying; }
    [[nodiscard]] bool checkBGMIsAdd(const QString &path) const;

    // Appends the files not listed yet, in order; the first file added to an empty list becomes current and plays.
    void addPaths(const QStringList &paths);
    // Stops the music and plays the entry at the position.
    void playWithBgm(int index);
    // A row chosen in the list: it becomes current and plays.
    void selectRow(int row);
    // The play/stop button: stops while playing, else plays the current entry. False when the list is empty (the
    // caller offers to add files).
    bool stopOrPlay();
    void setOpenLoop(bool on);
    void setVolume(int volume);
    // The current entry cannot go while it plays; removing the current entry otherwise makes the first one current.
    DeleteResult deleteRow(int row);

signals:
    // The list, the current entry or the playing state changed: the table and the button follow.
    void changed();

private:
    void setCurrent(int index);
    void finished(int generation);
    void interrupted(int generation);
    void stopMusic();

    av::CloudAvClient *m_client = nullptr;
    QList<VLMBGMModel> m_list;
    qint64 m_currentSelect = 0;
    bool m_isOpenLoop = true;
    bool m_isBGMPlaying = false;
    int m_generation = 0; // the playback whose reports count
};
