// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/sharing/VLMLiveShareViewController.h"

#include "interaction/sharing/VLMEmailInviteViewController.h"

#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "core/tools/PZTools.h"
#include "core/ui/HNQProgressHUD.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kQrSize = 180;
const QColor kTeal(0, 148, 140);

} // namespace

VLMLiveShareViewController::VLMLiveShareViewController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VLMLiveShareViewController"));
    setWindowTitle(QStringLiteral("直播分享"));
    auto *layout = new QVBoxLayout(this);
    m_qrView = new QLabel(this);
    m_qrView->setFixedSize(kQrSize, kQrSize);
    layout->addWidget(m_qrView, 0, Qt::AlignHCenter);
    m_urlLabel = new QLabel(this);
    m_urlLabel->setTextFormat(Qt::PlainText);
    m_urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_urlLabel, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    m_saveBtn = new QPushButton(QStringLiteral("保存到桌面"), this);
    m_cpurlBtn = new QPushButton(QStringLiteral("复制链接"), this);
    m_emailBtn = new QPushButton(QStringLiteral("邮件邀请"), this);
    buttons->addWidget(m_saveBtn);
    buttons->addWidget(m_cpurlBtn);
    buttons->addWidget(m_emailBtn);
    layout->addLayout(buttons);
    connect(m_saveBtn, &QPushButton::clicked, this, &VLMLiveShareViewController::saveToDesktop);
    connect(m_cpurlBtn, &QPushButton::clicked, this, &VLMLiveShareViewController::copyFromUrl);
    connect(m_emailBtn, &QPushButton::clicked, this, &VLMLiveShareViewController::emaiInvite);
}

VLMLiveShareViewController *VLMLiveShareViewController::present(QWidget *over, const LiveDetailModel &liveInfo)
{
    auto *sheet = new VLMLiveShareViewController(over ? over->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setLiveInfo(liveInfo);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

QString VLMLiveShareViewController::shareUrlFor(const QString &webSite, const QString &liveId)
{
    QString base = webSite;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("live/") + QString::fromLatin1(QUrl::toPercentEncoding(liveId));
}

void VLMLiveShareViewController::setLiveInfo(const LiveDetailModel &liveInfo)
{
    m_liveInfo = liveInfo;
    m_shardURL = shareUrlFor(AppSettings::value(AppSettings::kWebSite), liveInfo.video._id);
    m_qrImage = PZTools::codeImageWithString(m_shardURL, kQrSize, kTeal);
    m_qrView->setPixmap(QPixmap::fromImage(m_qrImage));
    m_urlLabel->setText(m_shardURL);
}

bool VLMLiveShareViewController::writeQrPng(const QImage &image, const QString &folder, const QString &id,
                                            QString *error)
{
    // The id comes from the server: it names a file only when it cannot name anything but a file in the folder.
    static const QRegularExpression safeId(QStringLiteral("^[0-9A-Za-z_-]{1,64}$"));
    if (!safeId.match(id).hasMatch()) {
        *error = QStringLiteral("直播ID无效");
        return false;
    }
    if (image.isNull()) {
        *error = QStringLiteral("二维码为空");
        return false;
    }
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹");
        return false;
    }
    QSaveFile file(dir.filePath(id + QStringLiteral(".png")));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void VLMLiveShareViewController::saveToDesktop()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString error;
    if (!writeQrPng(m_qrImage, desktop, m_liveInfo.video._id, &error)) {
        PZSingleton::showAlertWithContent(QStringLiteral("图片保存失败: %1").arg(error), this);
        return;
    }
    PZSingleton::showAlertWithContent(QStringLiteral("图片已保存到桌面"), this);
}

void VLMLiveShareViewController::copyFromUrl()
{
    QGuiApplication::clipboard()->setText(m_shardURL);
    m_cpurlBtn->setText(QStringLiteral("已复制到剪贴板"));
    m_cpurlBtn->setEnabled(false);
}

void VLMLiveShareViewController::emaiInvite()
{
    auto *invite = new VLMEmailInviteViewController(this);
    invite->setAttribute(Qt::WA_DeleteOnClose);
    invite->setLiveInfo(m_liveInfo);
    const QPointer<VLMLiveShareViewController> self(this);
    invite->setDidClose([self] {
        if (self)
            HNQProgressHUD::showSuccess(QStringLiteral("发送成功"), self);
    });
    invite->setWindowModality(Qt::WindowModal);
    invite->open();
}
