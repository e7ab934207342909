// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListNowTableCellView.h"

#include "catalog/lists/VLMLiveListRules.h"
#include "core/session/PZSingleton.h"
#include "catalog/widgets/RemoteImage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kCoverWidth = 326;
constexpr int kCoverHeight = 130;

} // namespace

VLMLiveListNowTableCellView::VLMLiveListNowTableCellView(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kRowHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);

    m_cover = new QLabel(this);
    m_cover->setFixedSize(kCoverWidth, kCoverHeight);
    m_cover->setScaledContents(false);
    layout->addWidget(m_cover);

    m_mask = new QLabel(QStringLiteral("未开始"), m_cover);
    m_mask->setAlignment(Qt::AlignCenter);
    m_mask->setGeometry(0, 0, kCoverWidth, kCoverHeight);
    m_mask->setStyleSheet(QStringLiteral("background: rgba(0,0,0,110); color: white; font-size: 16px;"));
    m_mask->hide();

    m_hostTag = new QLabel(QStringLiteral("管理员"), m_cover);
    m_hostTag->setAlignment(Qt::AlignCenter);
    m_hostTag->setGeometry(6, 6, 52, 20);
    m_hostTag->setStyleSheet(QStringLiteral("background: rgb(90,185,14); color: white; border-radius: 4px;"));
    m_hostTag->hide();

    m_countdown = new QLabel(m_cover);
    m_countdown->hide();

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: rgb(40,40,40); font-size: 14px;"));
    layout->addWidget(m_title);
}

void VLMLiveListNowTableCellView::setModel(const VLMLiveListCellModel &model)
{
    m_model = model;
    m_countdown->hide();
    m_hostTag->setVisible(VLMLiveListRules::hostTagVisible(model));
    m_title->setText(model.title);
    const QString cover = model.img_thumb.isEmpty() ? QString()
                          : VLMLiveListRules::isAbsoluteImageAddress(model.img_thumb)
                              ? model.img_thumb
                              : PZSingleton::getInstance()->getCDNURLWithURL(model.img_thumb);
    RemoteImage::load(m_cover, cover, RemoteImage::defaultImage(m_cover->size()));
    m_mask->setVisible(VLMLiveListRules::upcomingMaskVisible(model));
}
