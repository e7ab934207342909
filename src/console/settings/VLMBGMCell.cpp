// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/settings/VLMBGMCell.h"

#include <QHBoxLayout>
#include <QLabel>

VLMBGMCell::VLMBGMCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMBGMCell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    m_selectTag = new QWidget(this);
    m_selectTag->setFixedWidth(4);
    m_selectTag->setStyleSheet(QStringLiteral("background-color: rgb(0, 148, 140);"));
    m_selectTag->hide();
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_selectTag);
    layout->addWidget(m_titleLabel, 1);
}

void VLMBGMCell::setBgmModel(const VLMBGMModel &model)
{
    m_bgmModel = model;
    m_titleLabel->setText(model.path);
    m_titleLabel->setToolTip(model.path);
    m_selectTag->setVisible(model.isPlaying);
}
