// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// "直播分享": the live's public address (the web site's base followed by "live/" and the live's id) with its QR
// code; the code can be saved as "<id>.png" on the user's desktop, the address copied, and invitations sent by
// e-mail. Made empty, given the live with setLiveInfo and presented by the caller as a modal window.

#include "core/models/ReplyModels.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

class VLMLiveShareViewController : public QDialog {
    Q_OBJECT
public:
    explicit VLMLiveShareViewController(QWidget *parent = nullptr);
    // Opens a sheet for the live as a modal window over `over`'s window; it is freed when closed.
    static VLMLiveShareViewController *present(QWidget *over, const LiveDetailModel &liveInfo);

    // Builds the address and its QR code for the live.
    void setLiveInfo(const LiveDetailModel &liveInfo);
    [[nodiscard]] const LiveDetailModel &liveInfo() const { return m_liveInfo; }

    void saveToDesktop();
    void copyFromUrl();
    void emaiInvite();

    [[nodiscard]] QString shardURL() const { return m_shardURL; }
    [[nodiscard]] const QImage &qrImage() const { return m_qrImage; }
    [[nodiscard]] QPushButton *cpurlBtn() const { return m_cpurlBtn; }
    [[nodiscard]] QLabel *urlLabel() const { return m_urlLabel; }

    // The share address of a live id on a web site (its base with or without a final "/").
    [[nodiscard]] static QString shareUrlFor(const QString &webSite, const QString &liveId);
    // Writes the PNG of `image` as "<id>.png" into `folder`, atomically, replacing an earlier file. Only ids of
    // letters, digits, "-" and "_" (at most 64) name a file; false with the reason in `error` when nothing was
    // written.
    static bool writeQrPng(const QImage &image, const QString &folder, const QString &id, QString *error);

private:
    LiveDetailModel m_liveInfo;
    QString m_shardURL;
    QImage m_qrImage;
    QLabel *m_qrView = nullptr;
    QLabel *m_urlLabel = nullptr;
    QPushButton *m_cpurlBtn = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QPushButton *m_emailBtn = nullptr;
};
