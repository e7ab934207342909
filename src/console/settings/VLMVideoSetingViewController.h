// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The settings screen of the older audio/video path: a camera and a microphone pop-up with the default device only
// (a choice switches nothing) and the beauty and whiteness sliders of the stack's filter, passed on unchanged.

#include <QWidget>

class QComboBox;
class QSlider;

class VLMVideoSetingViewControllerDelegate {
public:
    virtual ~VLMVideoSetingViewControllerDelegate();
    virtual void setingBeautyValueChange(int level) { Q_UNUSED(level) }
    virtual void setingWhiteValueChange(int level) { Q_UNUSED(level) }
};

class VLMVideoSetingViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMVideoSetingViewController(QWidget *parent = nullptr);

    // Not owned; may be null.
    void setDelegate(VLMVideoSetingViewControllerDelegate *delegate) { m_delegate = delegate; }

    void videoPopClick(int index);
    void micPopClick(int index);
    void whiteSliderHandler();
    void beautifulSliderHandler();

    [[nodiscard]] QComboBox *videoPopUpButton() const { return m_videoPopUpButton; }
    [[nodiscard]] QComboBox *micPopUpButton() const { return m_micPopUpButton; }
    [[nodiscard]] QSlider *whiteSlider() const { return m_whiteSlider; }
    [[nodiscard]] QSlider *beautifulSlider() const { return m_beautifulSlider; }

private:
    VLMVideoSetingViewControllerDelegate *m_delegate = nullptr;
    QComboBox *m_videoPopUpButton = nullptr;
    QComboBox *m_micPopUpButton = nullptr;
    QSlider *m_whiteSlider = nullptr;
    QSlider *m_beautifulSlider = nullptr;
};
