// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One row of the music list: the file's path and, for the current entry, a marker on the left.

#include "console/settings/VLMBGMModel.h"

#include <QWidget>

class QLabel;

class VLMBGMCell : public QWidget {
    Q_OBJECT
public:
    explicit VLMBGMCell(QWidget *parent = nullptr);

    void setBgmModel(const VLMBGMModel &model);
    [[nodiscard]] const VLMBGMModel &bgmModel() const { return m_bgmModel; }
    [[nodiscard]] QLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QWidget *selectTag() const { return m_selectTag; }

private:
    VLMBGMModel m_bgmModel;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_selectTag = nullptr;
};
