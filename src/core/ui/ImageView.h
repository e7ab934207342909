// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A view showing one image of the catalogue, drawn afresh at every paint: sharp at the view's size and at its
// screen's device pixel ratio. The picture is centred at the view's shorter side, or smaller when limited.

#include "core/ui/ImageCatalogue.h"

#include <QWidget>

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);
    ImageView(const QString &imageName, QWidget *parent);

    // The catalogue's name of the image shown; the empty text shows nothing.
    void setImageName(const QString &name);
    [[nodiscard]] QString imageName() const { return m_imageName; }
    void setState(ImageCatalogue::State state);
    [[nodiscard]] ImageCatalogue::State state() const { return m_state; }
    // The picture's largest side in device-independent pixels (0: the view's shorter side).
    void setMaximumImageSide(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
    ImageCatalogue::State m_state = ImageCatalogue::State::Normal;
    int m_maximumSide = 0;
};
