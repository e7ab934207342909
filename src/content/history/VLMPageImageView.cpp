// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMPageImageView.h"

#include "core/ui/RemoteImage.h"

#include <QPainter>

VLMPageImageView::VLMPageImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pptImageView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void VLMPageImageView::setPage(const QString &address)
{
    if (address == m_address && !m_picture.isNull())
        return;
    m_address = address;
    m_picture = RemoteImage::defaultImage(QSize(320, 240));
    update();
    RemoteImage::fetch(address, this, [this, address](const QPixmap &image) {
        // A page asked for meanwhile wins.
        if (address != m_address)
            return;
        m_picture = image;
        update();
    });
}

QRect VLMPageImageView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSize size = m_picture.deviceIndependentSize().toSize().scaled(this->size(), Qt::KeepAspectRatio);
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void VLMPageImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_picture);
}
