// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/menu/VLMQualityViews.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr uint kRedRttAbove = 49;
constexpr double kMiB = 1024.0 * 1024.0;

constexpr int kIconSide = 22;

} // namespace

VLMQualityViewDelegate::~VLMQualityViewDelegate() = default;

VLMQualityView::VLMQualityView(QWidget *parent) : ImageView(QStringLiteral("quality"), parent)
{
    setObjectName(QStringLiteral("quality"));
    setFixedSize(kIconSide, kIconSide);
}

void VLMQualityView::enterEvent(QEnterEvent *event)
{
    ImageView::enterEvent(event);
    if (m_delegate)
        m_delegate->showQualityWith(this);
}

void VLMQualityView::leaveEvent(QEvent *event)
{
    ImageView::leaveEvent(event);
    if (m_delegate)
        m_delegate->hiddenQualityWith(this);
}

VLMQualityViewController::VLMQualityViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMQualityViewController"));
    auto *column = new QVBoxLayout(this);
    const auto line = [this, column](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
        return label;
    };
    m_appCpuLabel = line("appCpuLabel");
    m_systemCpuLabel = line("systemCpuLabel");
    m_rttLabel = line("rttLabel");
    m_upLossLabel = line("upLossLabel");
    m_downLossLabel = line("downLossLabel");
    m_receiveBytesLabel = line("receiveBytesLabel");
    m_sentBytesLabel = line("sentBytesLabel");
}

QString VLMQualityViewController::qualityImageName(uint rtt)
{
    return rtt > kRedRttAbove ? QStringLiteral("quality_red") : QStringLiteral("quality");
}

void VLMQualityViewController::updataWith(const av::Statistics &statistics)
{
    m_appCpuLabel->setText(QStringLiteral("应用CPU：%1").arg(statistics.appCpu));
    m_systemCpuLabel->setText(QStringLiteral("系统CPU：%1").arg(statistics.systemCpu));
    m_rttLabel->setText(QStringLiteral("网络延迟：%1").arg(statistics.rtt));
    m_upLossLabel->setText(QStringLiteral("上行丢包率：%1").arg(statistics.upLoss));
    m_downLossLabel->setText(QStringLiteral("下行丢包率：%1").arg(statistics.downLoss));
    m_receiveBytesLabel->setText(
        QStringLiteral("接收字节数：%1").arg(double(statistics.receivedBytes) / kMiB, 0, 'f', 2));
    m_sentBytesLabel->setText(QStringLiteral("发送字节数：%1").arg(double(statistics.sentBytes) / kMiB, 0, 'f', 2));
}

QStringList VLMQualityViewController::texts() const
{
    QStringList out;
    for (const QLabel *label : {m_appCpuLabel, m_systemCpuLabel, m_rttLabel, m_upLossLabel, m_downLossLabel,
                                m_receiveBytesLabel, m_sentBytesLabel})
        out << label->text();
    return out;
}
