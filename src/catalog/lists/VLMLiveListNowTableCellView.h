// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One row of a live list: cover with the upcoming mask, title, and the host tag for lives the user administers.

#include "core/models/VLMLiveListCellModel.h"

#include <QWidget>

class QLabel;

class VLMLiveListNowTableCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 177;

    explicit VLMLiveListNowTableCellView(QWidget *parent = nullptr);

    void setModel(const VLMLiveListCellModel &model);
    [[nodiscard]] const VLMLiveListCellModel &model() const { return m_model; }

    [[nodiscard]] QLabel *coverView() const { return m_cover; }
    [[nodiscard]] QLabel *upcomingMask() const { return m_mask; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *hostTag() const { return m_hostTag; }
    [[nodiscard]] QLabel *countdownLabel() const { return m_countdown; }

private:
    VLMLiveListCellModel m_model;
    QLabel *m_cover = nullptr;
    QLabel *m_mask = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_hostTag = nullptr;
    QLabel *m_countdown = nullptr;
};
