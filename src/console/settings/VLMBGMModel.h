// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include <QString>

// One audio file of the music list.
struct VLMBGMModel {
    QString path; // absolute file-system path
    bool isPlaying = false; // the current entry: the one playing, or the one the play button plays
};
