// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/settings/VLMVideoSetingViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSlider>

namespace {

// The stack's filter takes levels 0..9.
constexpr int kLevelMax = 9;
constexpr int kStartLevel = 5;

QSlider *makeLevelSlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, kLevelMax);
    slider->setValue(kStartLevel);
    return slider;
}

} // namespace

VLMVideoSetingViewControllerDelegate::~VLMVideoSetingViewControllerDelegate() = default;

VLMVideoSetingViewController::VLMVideoSetingViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMVideoSetingViewController"));
    auto *form = new QFormLayout(this);
    m_videoPopUpButton = new QComboBox(this);
    m_micPopUpButton = new QComboBox(this);
    m_videoPopUpButton->addItem(QStringLiteral("默认摄像头"));
    m_micPopUpButton->addItem(QStringLiteral("默认麦克风"));
    m_beautifulSlider = makeLevelSlider(this);
    m_whiteSlider = makeLevelSlider(this);
    form->addRow(tr("摄像头"), m_videoPopUpButton);
    form->addRow(tr("麦克风"), m_micPopUpButton);
    form->addRow(tr("美颜"), m_beautifulSlider);
    form->addRow(tr("美白"), m_whiteSlider);
    connect(m_videoPopUpButton, &QComboBox::activated, this, &VLMVideoSetingViewController::videoPopClick);
    connect(m_micPopUpButton, &QComboBox::activated, this, &VLMVideoSetingViewController::micPopClick);
    connect(m_whiteSlider, &QSlider::valueChanged, this, &VLMVideoSetingViewController::whiteSliderHandler);
    connect(m_beautifulSlider, &QSlider::valueChanged, this, &VLMVideoSetingViewController::beautifulSliderHandler);
}

void VLMVideoSetingViewController::videoPopClick(int index)
{
    m_videoPopUpButton->setCurrentIndex(index);
}

void VLMVideoSetingViewController::micPopClick(int index)
{
    m_micPopUpButton->setCurrentIndex(index);
}

void VLMVideoSetingViewController::whiteSliderHandler()
{
    if (m_delegate)
        m_delegate->setingWhiteValueChange(m_whiteSlider->value());
}

void VLMVideoSetingViewController::beautifulSliderHandler()
{
    if (m_delegate)
        m_delegate->setingBeautyValueChange(m_beautifulSlider->value());
}
