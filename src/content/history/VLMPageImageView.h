// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The page image of the recording's slide pager: the whole page, fitted into the view with its aspect kept and
// centred on black, at whatever size the view has now (a resized window or a swapped layout fits it anew). The
// placeholder "defaultImage" shows until the page has loaded, and stays when it cannot be loaded.

#include <QPixmap>
#include <QString>
#include <QWidget>

class VLMPageImageView : public QWidget {
    Q_OBJECT
public:
    explicit VLMPageImageView(QWidget *parent = nullptr);

    // Shows the page at this address; the same address again changes nothing.
    void setPage(const QString &address);
    [[nodiscard]] QString address() const { return m_address; }
    // The picture shown (the page, or the placeholder until it has loaded).
    [[nodiscard]] QPixmap picture() const { return m_picture; }
    // Where the picture is drawn in the view now.
    [[nodiscard]] QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
    QPixmap m_picture;
};
