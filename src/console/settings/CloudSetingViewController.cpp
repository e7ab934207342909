// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/settings/CloudSetingViewController.h"

#include "console/settings/VLMBGMCell.h"
#include "console/settings/VideoConfig.h"

#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "platform/av/CloudAvClient.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <span>

namespace {

constexpr int kRowHeight = 30;
constexpr int kBitrateMin = 100;
constexpr int kBitrateMax = 2000;
constexpr int kBitrateStep = 50;
constexpr int kBeautyMax = 9;
constexpr int kBeautyStyle = 1;
constexpr int kRotationButtonRadius = 15;

// A rotation button: its tag, the record's text and the client's value.
struct Rotation {
    int tag;
    const char *text;
    int value;
};
constexpr std::array<Rotation, 4> kLocalRotations{{{101, "0", 0}, {102, "90", 1}, {103, "180", 2}, {104, "270", 3}}};
constexpr std::array<Rotation, 2> kRemoteRotations{{{201, "0", 0}, {202, "180", 2}}};

const Rotation *findRotation(std::span<const Rotation> rotations, int tag)
{
    for (const Rotation &rotation : rotations)
        if (rotation.tag == tag)
            return &rotation;
    return nullptr;
}

// Switch buttons show the state by image name ("on02"/"off02", "on"/"off"); the caption says the same in words.
void setSwitchImage(QPushButton *button, const QString &imageName)
{
    ButtonStyle::setPicture(button, imageName);
}

// A switch: its on or off picture, the tooltip naming what it switches.
void makeSwitch(QPushButton *button, const QString &toolTip)
{
    button->setFixedSize(48, 28);
    ButtonStyle::picture(button, QStringLiteral("off"), toolTip, QSize(40, 28));
}

// The pressed rotation, stored in the video settings record; none when the tag is not one of the rotations or the
// record already holds it.
const Rotation *storeRotation(QVariantMap &config, std::span<const Rotation> rotations, const char *key, int tag)
{
    const Rotation *rotation = findRotation(rotations, tag);
    if (!rotation || VideoConfig::value(config, key) == QLatin1String(rotation->text))
        return nullptr;
    config.insert(QLatin1String(key), QLatin1String(rotation->text));
    return rotation;
}

void fillDevices(QComboBox *popUp, const QList<av::DeviceInfo> &devices, const av::DeviceInfo &current)
{
    const QSignalBlocker blocker(popUp);
    popUp->clear();
    int selected = -1; // none when the current device is not listed
    for (const av::DeviceInfo &device : devices) {
        if (!current.id.isEmpty() && device.id == current.id)
            selected = popUp->count();
        popUp->addItem(device.name, device.id);
    }
    popUp->setCurrentIndex(selected);
}

QSlider *makeSlider(int minimum, int maximum, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    return slider;
}

} // namespace

QStringList CloudSetingViewController::audioFileTypes()
{
    return {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("au"),
            QStringLiteral("ram"), QStringLiteral("wma"), QStringLiteral("mmf"), QStringLiteral("amr"),
            QStringLiteral("aac"), QStringLiteral("flac")};
}

CloudSetingViewController::CloudSetingViewController(av::CloudAvClient *client, LiveContext &live, UserSession &session,
                                                     QWidget *parent)
    : QWidget(parent), m_live(live), m_session(session), m_client(client), m_playList(client)
{
    setObjectName(QStringLiteral("CloudSetingViewController"));
    auto *layout = new QVBoxLayout(this);
    m_tabView = new QTabWidget(this);
    m_tabView->addTab(makeDevicePage(), tr("设备"));
    m_tabView->addTab(makeVideoPage(), tr("视频"));
    m_tabView->addTab(makeBeautyPage(), tr("美颜"));
    m_tabView->addTab(makeMusicPage(), tr("背景音乐"));
    layout->addWidget(m_tabView);
    connect(m_tabView, &QTabWidget::currentChanged, this, &CloudSetingViewController::onTabChanged);
    connect(&m_playList, &VLMBGMPlayList::changed, this, &CloudSetingViewController::reloadData);
    configVideo();
}

QWidget *CloudSetingViewController::makeDevicePage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_cameraPopUpBtn = new QComboBox(page);
    m_micPopUpBtn = new QComboBox(page);
    m_speakerDevicePopUpBtn = new QComboBox(page);
    form->addRow(tr("摄像头"), m_cameraPopUpBtn);
    form->addRow(tr("麦克风"), m_micPopUpBtn);
    form->addRow(tr("扬声器"), m_speakerDevicePopUpBtn);
    connect(m_cameraPopUpBtn, &QComboBox::activated, this, &CloudSetingViewController::cameraPopUpBtnClick);
    connect(m_micPopUpBtn, &QComboBox::activated, this, &CloudSetingViewController::micPopUpBtnClick);
    connect(m_speakerDevicePopUpBtn, &QComboBox::activated, this,
            &CloudSetingViewController::speakerDevicePopUpBtnClick);
    return page;
}

QWidget *CloudSetingViewController::makeVideoPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_resolutionPopUpBtn = new QComboBox(page);
    m_fpsPopUpBtn = new QComboBox(page);
    form->addRow(tr("分辨率"), m_resolutionPopUpBtn);
    form->addRow(tr("帧率"), m_fpsPopUpBtn);
    connect(m_resolutionPopUpBtn, &QComboBox::activated, this, &CloudSetingViewController::resolutionPopUpBtnClick);
    connect(m_fpsPopUpBtn, &QComboBox::activated, this, &CloudSetingViewController::fpsPopUpBtnClick);

    auto *bitrateRow = new QHBoxLayout;
    m_bitrateSlider = makeSlider(kBitrateMin, kBitrateMax, page);
    m_bitrateSlider->setSingleStep(kBitrateStep);
    m_bitrateSlider->setPageStep(kBitrateStep * 4);
    m_bitrateSlider->setTracking(false); // the encoder changes when the slider is let go
    m_bitrateLabel = new QLabel(page);
    m_bitrateLabel->setMinimumWidth(70);
    bitrateRow->addWidget(m_bitrateSlider, 1);
    bitrateRow->addWidget(m_bitrateLabel);
    form->addRow(tr("码率"), bitrateRow);
    connect(m_bitrateSlider, &QSlider::sliderMoved, this,
            [this](int value) { m_bitrateLabel->setText(QStringLiteral("%1kbps").arg(value)); });
    connect(m_bitrateSlider, &QSlider::valueChanged, this, &CloudSetingViewController::bitrateSliderClick);

    m_localMirrorBtn = new QPushButton(page);
    m_remoteMirrorBtn = new QPushButton(page);
    makeSwitch(m_localMirrorBtn, tr("本地画面镜像"));
    makeSwitch(m_remoteMirrorBtn, tr("远端画面镜像"));
    form->addRow(tr("本地画面镜像"), m_localMirrorBtn);
    form->addRow(tr("远端画面镜像"), m_remoteMirrorBtn);
    connect(m_localMirrorBtn, &QPushButton::clicked, this, &CloudSetingViewController::localMirrorBtnClick);
    connect(m_remoteMirrorBtn, &QPushButton::clicked, this, &CloudSetingViewController::remoteMirrorBtnClick);

    const auto addRotations = [this, page](const auto &rotations, void (CloudSetingViewController::*click)(int)) {
        auto *row = new QHBoxLayout;
        for (const Rotation &rotation : rotations) {
            auto *button = new QPushButton(QStringLiteral("%1°").arg(QLatin1String(rotation.text)), page);
            button->setProperty("tag", rotation.tag);
            button->setFixedSize(2 * kRotationButtonRadius + 24, 2 * kRotationButtonRadius);
            const int tag = rotation.tag;
            connect(button, &QPushButton::clicked, this, [this, click, tag] { (this->*click)(tag); });
            m_rotationButtons.append(button);
            row->addWidget(button);
        }
        row->addStretch();
        return row;
    };
    form->addRow(tr("本地画面旋转"), addRotations(kLocalRotations, &CloudSetingViewController::localRotationBtnClick));
    form->addRow(tr("远端画面旋转"),
                 addRotations(kRemoteRotations, &CloudSetingViewController::remoteRotationBtnClick));
    return page;
}

QWidget *CloudSetingViewController::makeBeautyPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_beautySlider1 = makeSlider(0, kBeautyMax, page);
    m_beautySlider2 = makeSlider(0, kBeautyMax, page);
    m_beautySlider3 = makeSlider(0, kBeautyMax, page);
    form->addRow(tr("美颜"), m_beautySlider1);
    form->addRow(tr("美白"), m_beautySlider2);
    form->addRow(tr("红润"), m_beautySlider3);
    for (QSlider *slider : {m_beautySlider1, m_beautySlider2, m_beautySlider3})
        connect(slider, &QSlider::valueChanged, this, &CloudSetingViewController::beautySliderValueChange);
    return page;
}

QWidget *CloudSetingViewController::makeMusicPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QLatin1String(kBGMTab));
    auto *layout = new QVBoxLayout(page);
    m_musicNote = new QLabel(tr("您已不在台上，无法播放背景音乐；重新上台后可以继续播放。"), page);
    m_musicNote->setObjectName(QStringLiteral("musicNote"));
    m_musicNote->setWordWrap(true);
    m_musicNote->setStyleSheet(QStringLiteral("color: rgb(200, 60, 50);"));
    m_musicNote->hide();
    layout->addWidget(m_musicNote);
    m_tableView = new QListWidget(page);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tableView->setDragDropMode(QAbstractItemView::NoDragDrop);
    // A row is chosen by a left click (or Return); a right click only opens the row menu.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->viewport()->setAutoFillBackground(false);
    m_tableView->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_tableView, 1);
    // The choice is handled after the list's own signal has returned, since it rebuilds the rows.
    const auto choose = [this](QListWidgetItem *item) {
        const int row = m_tableView->row(item);
        QMetaObject::invokeMethod(
            this, [this, row] { tableViewSelectionDidChange(row); }, Qt::QueuedConnection);
    };
    connect(m_tableView, &QListWidget::itemClicked, this, choose);
    connect(m_tableView, &QListWidget::itemActivated, this, choose);
    connect(m_tableView, &QWidget::customContextMenuRequested, this, &CloudSetingViewController::showMenuForRow);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("添加音乐"), page);
    m_addBtn = add;
    m_playOrStopBtn = new QPushButton(page);
    m_openLoopBtn = new QPushButton(page);
    makeSwitch(m_openLoopBtn, tr("循环播放"));
    m_voiceSlider = makeSlider(0, 100, page);
    m_voiceSlider->setValue(50);
    buttons->addWidget(add);
    buttons->addWidget(m_playOrStopBtn);
    buttons->addWidget(new QLabel(tr("循环"), page));
    buttons->addWidget(m_openLoopBtn);
    buttons->addWidget(new QLabel(tr("音量"), page));
    buttons->addWidget(m_voiceSlider, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CloudSetingViewController::addBtnClick);
    connect(m_playOrStopBtn, &QPushButton::clicked, this, &CloudSetingViewController::stopBGMBtnClick);
    connect(m_openLoopBtn, &QPushButton::clicked, this, &CloudSetingViewController::openLoopBtnClick);
    connect(m_voiceSlider, &QSlider::valueChanged, this, &CloudSetingViewController::voiceSliderValueChange);
    return page;
}

// ---- opening -----------------------------------------------------------------------------------------------------

void CloudSetingViewController::configVideo()
{
    const QVariantMap &config = m_session.videoConfig();
    if (m_client) {
        fillDevices(m_micPopUpBtn, m_client->getMicDevicesList(), m_client->getCurrentMicDevice());
        fillDevices(m_cameraPopUpBtn, m_client->getCameraDevicesList(), m_client->getCurrentCameraDevice());
        fillDevices(m_speakerDevicePopUpBtn, m_client->getSpeakerDevicesList(), m_client->getCurrentSpeakerDevice());
    }

    {
        const QSignalBlocker blocker(m_resolutionPopUpBtn);
        m_resolutionPopUpBtn->clear();
        m_resolutionPopUpBtn->addItems(VideoConfig::resolutionTexts());
        m_resolutionPopUpBtn->setCurrentIndex(
            m_resolutionPopUpBtn->findText(VideoConfig::value(config, VideoConfig::kVideoResolution)));
    }
    {
        const QSignalBlocker blocker(m_fpsPopUpBtn);
        m_fpsPopUpBtn->clear();
        m_fpsPopUpBtn->addItems(VideoConfig::fpsTexts());
        m_fpsPopUpBtn->setCurrentIndex(
            m_fpsPopUpBtn->findText(VideoConfig::value(config, VideoConfig::kVideoFps) + QStringLiteral("fps")));
    }

    const QString bitrate = VideoConfig::value(config, VideoConfig::kVideoBitrate);
    m_bitrateLabel->setText(bitrate + QStringLiteral("kbps"));
    {
        const QSignalBlocker blocker(m_bitrateSlider);
        m_bitrateSlider->setValue(bitrate.toInt());
    }

    setSwitchImage(m_localMirrorBtn, VideoConfig::value(config, VideoConfig::kLocalMirror) == QLatin1String("0")
                                         ? QStringLiteral("off02")
                                         : QStringLiteral("on02"));
    setSwitchImage(m_remoteMirrorBtn, VideoConfig::value(config, VideoConfig::kRemoteMirror) == QLatin1String("0")
                                          ? QStringLiteral("off02")
                                          : QStringLiteral("on02"));

    for (QPushButton *button : std::as_const(m_rotationButtons))
        markRotation(button->property("tag").toInt(), false);
    selectRemoteRotationWith(VideoConfig::value(config, VideoConfig::kRemoteRotation) == QLatin1String("0") ? 201
                                                                                                            : 202);
    int localTag = 0;
    const QString localRotation = VideoConfig::value(config, VideoConfig::kLocalRotation);
    for (const Rotation &rotation : kLocalRotations)
        if (localRotation == QLatin1String(rotation.text))
            localTag = rotation.tag;
    selectLocalRotationWith(localTag);

    const std::array<std::pair<QSlider *, const char *>, 3> beauty{{{m_beautySlider1, VideoConfig::kBeauty},
                                                                    {m_beautySlider2, VideoConfig::kWhiteness},
                                                                    {m_beautySlider3, VideoConfig::kRuddiness}}};
    for (const auto &[slider, key] : beauty) {
        const QSignalBlocker blocker(slider);
        slider->setValue(VideoConfig::value(config, key).toInt());
    }

    m_playList.prepare();
    {
        const QSignalBlocker blocker(m_voiceSlider);
        m_voiceSlider->setValue(50);
    }
}

// ---- devices -----------------------------------------------------------------------------------------------------

// The device is kept by its id on the item: a list fetched again may be in another order or shorter.
void CloudSetingViewController::chooseDevice(QComboBox *popUp, int index,
                                             void (av::CloudAvClient::*setCurrent)(const QString &))
{
    popUp->setCurrentIndex(index);
    const QString id = popUp->itemData(index).toString();
    if (m_client && !id.isEmpty())
        (m_client->*setCurrent)(id);
}

void CloudSetingViewController::cameraPopUpBtnClick(int index)
{
    chooseDevice(m_cameraPopUpBtn, index, &av::CloudAvClient::setCurrentCameraDevice);
}

void CloudSetingViewController::micPopUpBtnClick(int index)
{
    chooseDevice(m_micPopUpBtn, index, &av::CloudAvClient::setCurrentMicDevice);
}

void CloudSetingViewController::speakerDevicePopUpBtnClick(int index)
{
    chooseDevice(m_speakerDevicePopUpBtn, index, &av::CloudAvClient::setCurrentSpeakerDevice);
}

// ---- encoder -----------------------------------------------------------------------------------------------------

void CloudSetingViewController::resolutionPopUpBtnClick(int index)
{
    m_resolutionPopUpBtn->setCurrentIndex(index);
    upDataVideoConfig();
}

void CloudSetingViewController::fpsPopUpBtnClick(int index)
{
    m_fpsPopUpBtn->setCurrentIndex(index);
    upDataVideoConfig();
}

void CloudSetingViewController::bitrateSliderClick()
{
    m_bitrateLabel->setText(QStringLiteral("%1kbps").arg(m_bitrateSlider->value()));
    upDataVideoConfig();
}

void CloudSetingViewController::upDataVideoConfig()
{
    QVariantMap &config = m_session.videoConfig();
    av::VideoEncParam param;
    param.videoBitrate = m_bitrateSlider->value();
    config.insert(QLatin1String(VideoConfig::kVideoBitrate), QString::number(param.videoBitrate));

    // A pop-up with nothing chosen (a record value outside the lists) keeps the record's value when it is a known
    // one, else the default: the encoder never gets a resolution or frame rate of zero.
    QString resolution = m_resolutionPopUpBtn->currentText();
    if (!VideoConfig::resolutionId(resolution))
        resolution = VideoConfig::value(config, VideoConfig::kVideoResolution);
    if (!VideoConfig::resolutionId(resolution))
        resolution = VideoConfig::defaults().value(QLatin1String(VideoConfig::kVideoResolution)).toString();
    param.videoResolution = *VideoConfig::resolutionId(resolution);
    config.insert(QLatin1String(VideoConfig::kVideoResolution), resolution);

    std::optional<int> fps = VideoConfig::fpsValue(m_fpsPopUpBtn->currentText());
    if (!fps)
        fps = VideoConfig::fpsValue(VideoConfig::value(config, VideoConfig::kVideoFps) + QStringLiteral("fps"));
    if (!fps)
        fps = VideoConfig::fpsValue(VideoConfig::defaults().value(QLatin1String(VideoConfig::kVideoFps)).toString()
                                    + QStringLiteral("fps"));
    param.videoFps = *fps;
    config.insert(QLatin1String(VideoConfig::kVideoFps), QString::number(param.videoFps));

    param.resMode = 0;
    if (m_client)
        m_client->setVideoEncoderParam(param);
}

// ---- mirrors and rotations ---------------------------------------------------------------------------------------

void CloudSetingViewController::toggleMirror(const char *key, QPushButton *button, bool local)
{
    QVariantMap &config = m_session.videoConfig();
    const bool on = VideoConfig::value(config, key) == QLatin1String("0");
    config.insert(QLatin1String(key), on ? QStringLiteral("1") : QStringLiteral("0"));
    setSwitchImage(button, on ? QStringLiteral("on02") : QStringLiteral("off02"));
    if (!m_client)
        return;
    if (local)
        m_client->setLocalViewMirror(on);
    else
        m_client->setVideoEncoderMirror(on);
}

void CloudSetingViewController::localMirrorBtnClick()
{
    toggleMirror(VideoConfig::kLocalMirror, m_localMirrorBtn, true);
}

void CloudSetingViewController::remoteMirrorBtnClick()
{
    toggleMirror(VideoConfig::kRemoteMirror, m_remoteMirrorBtn, false);
}

QPushButton *CloudSetingViewController::rotationButton(int tag) const
{
    for (QPushButton *button : m_rotationButtons)
        if (button->property("tag").toInt() == tag)
            return button;
    return nullptr;
}

void CloudSetingViewController::markRotation(int tag, bool chosen)
{
    QPushButton *button = rotationButton(tag);
    if (!button)
        return;
    ButtonStyle::filled(button, chosen ? QColor(0, 148, 140) : QColor(201, 201, 201),
                        chosen ? QColor(Qt::white) : QColor(0, 0, 1), kRotationButtonRadius);
    button->setProperty("chosen", chosen);
}

int CloudSetingViewController::markChosenRotation(int firstTag, int lastTag, int tag)
{
    for (int each = firstTag; each <= lastTag; ++each)
        markRotation(each, each == tag);
    return tag >= firstTag && tag <= lastTag ? tag : 0;
}

void CloudSetingViewController::selectLocalRotationWith(int tag)
{
    m_chosenLocalRotation = markChosenRotation(kLocalRotations.front().tag, kLocalRotations.back().tag, tag);
}

void CloudSetingViewController::selectRemoteRotationWith(int tag)
{
    m_chosenRemoteRotation = markChosenRotation(kRemoteRotations.front().tag, kRemoteRotations.back().tag, tag);
}

void CloudSetingViewController::localRotationBtnClick(int tag)
{
    const Rotation *rotation =
        storeRotation(m_session.videoConfig(), kLocalRotations, VideoConfig::kLocalRotation, tag);
    if (!rotation)
        return;
    if (m_client)
        m_client->setLocalViewRotation(rotation->value);
    selectLocalRotationWith(tag);
}

void CloudSetingViewController::remoteRotationBtnClick(int tag)
{
    const Rotation *rotation =
        storeRotation(m_session.videoConfig(), kRemoteRotations, VideoConfig::kRemoteRotation, tag);
    if (!rotation)
        return;
    if (m_client)
        m_client->setVideoEncoderRotation(rotation->value);
    selectRemoteRotationWith(tag);
}

// ---- beauty ------------------------------------------------------------------------------------------------------

QSlider *CloudSetingViewController::beautySlider(int number) const
{
    switch (number) {
    case 1:
        return m_beautySlider1;
    case 2:
        return m_beautySlider2;
    case 3:
        return m_beautySlider3;
    default:
        return nullptr;
    }
}

// The second slider is the whiteness and the third the ruddiness, for the client and for the record alike.
void CloudSetingViewController::beautySliderValueChange()
{
    const int beauty = m_beautySlider1->value();
    const int whiteness = m_beautySlider2->value();
    const int ruddiness = m_beautySlider3->value();
    if (m_client)
        m_client->setBeautyStyle(kBeautyStyle, beauty, whiteness, ruddiness);
    QVariantMap &config = m_session.videoConfig();
    config.insert(QLatin1String(VideoConfig::kBeauty), QString::number(beauty));
    config.insert(QLatin1String(VideoConfig::kWhiteness), QString::number(whiteness));
    config.insert(QLatin1String(VideoConfig::kRuddiness), QString::number(ruddiness));
}

// ---- tabs --------------------------------------------------------------------------------------------------------

bool CloudSetingViewController::musicAllowed() const
{
    return m_onStage && (m_live.isSpeaker() || m_live.isCompere() || m_live.selfIsHost());
}

bool CloudSetingViewController::shouldSelectTabViewItem(QWidget *page)
{
    if (!page || page->objectName() != QLatin1String(kBGMTab))
        return true;
    if (m_live.isSpeaker() || m_live.isCompere() || m_live.selfIsHost())
        return true;
    PZSingleton::showAlertWithContent(QStringLiteral("您没有权限"), window());
    return false;
}

void CloudSetingViewController::onTabChanged(int index)
{
    if (shouldSelectTabViewItem(m_tabView->widget(index))) {
        m_lastTab = index;
        return;
    }
    const QSignalBlocker blocker(m_tabView);
    m_tabView->setCurrentIndex(m_lastTab);
}

// ---- music -------------------------------------------------------------------------------------------------------

void CloudSetingViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMusicAccess();
}

void CloudSetingViewController::setOnStage(bool onStage)
{
    m_onStage = onStage;
    updateMusicAccess();
}

void CloudSetingViewController::updateMusicAccess()
{
    const bool allowed = musicAllowed();
    if (!allowed) {
        if (m_playList.isBGMPlaying())
            m_playList.stopOrPlay();
        if (m_openPanel)
            m_openPanel->reject();
    }
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_tableView, m_addBtn, m_playOrStopBtn, m_openLoopBtn, m_voiceSlider})
        control->setEnabled(allowed);
    m_musicNote->setVisible(!allowed);
}

void CloudSetingViewController::addBtnClick()
{
    if (m_openPanel || !musicAllowed())
        return;
    QStringList patterns;
    for (const QString &type : audioFileTypes())
        patterns.append(QStringLiteral("*.") + type);
    auto *panel = new QFileDialog(window(), tr("选择音乐"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setNameFilter(tr("音频文件 (%1)").arg(patterns.join(QLatin1Char(' '))));
    connect(panel, &QFileDialog::filesSelected, this, &CloudSetingViewController::addFiles);
    m_openPanel = panel;
    panel->open();
}

QFileDialog *CloudSetingViewController::openPanel() const
{
    return m_openPanel;
}

void CloudSetingViewController::addFiles(const QStringList &paths)
{
    m_playList.addPaths(paths);
    setFocus();
}

void CloudSetingViewController::stopBGMBtnClick()
{
    if (!m_playList.isBGMPlaying() && !musicAllowed()) {
        updateMusicAccess(); // says why nothing plays
        return;
    }
    if (!m_playList.stopOrPlay())
        addBtnClick();
}

void CloudSetingViewController::openLoopBtnClick()
{
    m_playList.setOpenLoop(!m_playList.isOpenLoop());
}

void CloudSetingViewController::voiceSliderValueChange(int volume)
{
    m_playList.setVolume(volume);
}

void CloudSetingViewController::tableViewSelectionDidChange(int row)
{
    m_playList.selectRow(row); // reloads the table, which leaves no row selected
}

void CloudSetingViewController::showMenuForRow(const QPoint &pos)
{
    QListWidgetItem *item = m_tableView->itemAt(pos);
    if (!item)
        return;
    const int row = m_tableView->row(item);
    auto *menu = new QMenu(m_tableView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("删除"), this, [this, row] { DeleteBGM(row); });
    menu->popup(m_tableView->viewport()->mapToGlobal(pos));
}

void CloudSetingViewController::DeleteBGM(int row)
{
    if (m_playList.deleteRow(row) == VLMBGMPlayList::DeleteResult::RefusedPlaying)
        PZSingleton::showAlertWithContent(QStringLiteral("正在播放,无法删除"), window());
}

void CloudSetingViewController::reloadData()
{
    {
        const QSignalBlocker blocker(m_tableView);
        m_tableView->clear();
        for (const VLMBGMModel &entry : m_playList.BGMListArray()) {
            auto *item = new QListWidgetItem(m_tableView);
            item->setSizeHint(QSize(0, kRowHeight));
            auto *cell = new VLMBGMCell(m_tableView);
            cell->setBgmModel(entry);
            m_tableView->setItemWidget(item, cell);
        }
        m_tableView->clearSelection();
    }
    m_playOrStopBtn->setText(m_playList.isBGMPlaying() ? QStringLiteral("停止音乐") : QStringLiteral("开始播放"));
    setSwitchImage(m_openLoopBtn, m_playList.isOpenLoop() ? QStringLiteral("on") : QStringLiteral("off"));
}
