// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The network-quality icon of the side menu and the statistics it shows while the mouse rests on it.

#include "core/ui/ImageView.h"
#include "platform/av/CloudAvClient.h"

#include <QLabel>
#include <QWidget>

class VLMQualityView;

class VLMQualityViewDelegate {
public:
    virtual ~VLMQualityViewDelegate();
    virtual void showQualityWith(VLMQualityView *view) = 0;
    virtual void hiddenQualityWith(VLMQualityView *view) = 0;
};

// The icon: tells its delegate when the mouse enters and leaves it.
class VLMQualityView : public ImageView {
    Q_OBJECT
public:
    explicit VLMQualityView(QWidget *parent = nullptr);
    void setDelegate(VLMQualityViewDelegate *delegate) { m_delegate = delegate; }
    // "quality" or "quality_red".
    using ImageView::setImageName;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    VLMQualityViewDelegate *m_delegate = nullptr;
};

// The popover's content: seven lines of statistics.
class VLMQualityViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMQualityViewController(QWidget *parent = nullptr);
    void updataWith(const av::Statistics &statistics);
    // The lines as shown, top to bottom.
    [[nodiscard]] QStringList texts() const;

    // The icon for a round-trip time: red above 49 ms.
    [[nodiscard]] static QString qualityImageName(uint rtt);

private:
    QLabel *m_appCpuLabel = nullptr;
    QLabel *m_systemCpuLabel = nullptr;
    QLabel *m_rttLabel = nullptr;
    QLabel *m_upLossLabel = nullptr;
    QLabel *m_downLossLabel = nullptr;
    QLabel *m_receiveBytesLabel = nullptr;
    QLabel *m_sentBytesLabel = nullptr;
};
