// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The settings screen of the cloud path: tabs for the devices (camera, microphone, speaker, chosen by device id),
// the video encoder (resolution, frame rate, bitrate, mirrors and rotations of the preview and of the sent picture),
// the beauty levels and the background music (tab "BGM", for speakers, comperes and hosts only). Every change goes to
// the cloud client at once and is noted in the session's video settings record (VideoConfig.h); the controls show the
// record as it is when the screen is made, missing keys as their defaults.

#include "console/settings/VLMBGMPlayList.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;

namespace av {
class CloudAvClient;
}

class CloudSetingViewController : public QWidget {
    Q_OBJECT
public:
    // The tab page identifier of the music tab (its object name).
    static constexpr char kBGMTab[] = "BGM";
    // The file types the music list takes.
    [[nodiscard]] static QStringList audioFileTypes();

    // `client` is the shared cloud client (not owned; may be null). Fills every control from the record.
    // The live and the session (its video settings record) are the console's and outlive the page.
    CloudSetingViewController(av::CloudAvClient *client, LiveContext &live, UserSession &session,
                              QWidget *parent = nullptr);

    // ---- devices, encoder, beauty ----
    void configVideo();
    void cameraPopUpBtnClick(int index);
    void micPopUpBtnClick(int index);
    void speakerDevicePopUpBtnClick(int index);
    void resolutionPopUpBtnClick(int index);
    void fpsPopUpBtnClick(int index);
    void bitrateSliderClick();
    void beautySliderValueChange();
    void localMirrorBtnClick();
    void remoteMirrorBtnClick();
    // Tags 101..104: 0, 90, 180, 270 degrees; 201, 202: 0, 180 degrees. Other tags are ignored.
    void localRotationBtnClick(int tag);
    void remoteRotationBtnClick(int tag);
    void upDataVideoConfig();
    void selectLocalRotationWith(int tag);

    // Whether the tab page may be shown: the music tab only for a speaker, compere or host; otherwise "您没有权限" is
    // shown on the window.
    bool shouldSelectTabViewItem(QWidget *page);

    // ---- music ----
    // Whether the local user may play music: a speaker, compere or host (as for choosing the tab) who is on the
    // stage, since the music goes out with the user's own sound. A user sent off the stage cannot: the music stops,
    // the tab's controls are disabled and a note says why; back on the stage they work again. Run when the window
    // shows and whenever the local user's role or stage state changes.
    void updateMusicAccess();
    // The local user's stage state, as the console knows it (on the stage until told otherwise).
    void setOnStage(bool onStage);
    [[nodiscard]] bool musicAllowed() const;
    // The note shown on the music tab while the music is not allowed.
    [[nodiscard]] QLabel *musicNote() const { return m_musicNote; }
    void addBtnClick();
    // The files the chooser confirmed, in its order.
    void addFiles(const QStringList &paths);
    void stopBGMBtnClick();
    void openLoopBtnClick();
    void voiceSliderValueChange(int volume);
    void tableViewSelectionDidChange(int row);
    void DeleteBGM(int row);
    void reloadData();

    [[nodiscard]] QTabWidget *tabView() const { return m_tabView; }
    [[nodiscard]] QComboBox *cameraPopUpBtn() const { return m_cameraPopUpBtn; }
    [[nodiscard]] QComboBox *micPopUpBtn() const { return m_micPopUpBtn; }
    [[nodiscard]] QComboBox *speakerDevicePopUpBtn() const { return m_speakerDevicePopUpBtn; }
    [[nodiscard]] QComboBox *resolutionPopUpBtn() const { return m_resolutionPopUpBtn; }
    [[nodiscard]] QComboBox *fpsPopUpBtn() const { return m_fpsPopUpBtn; }
    [[nodiscard]] QSlider *bitrateSlider() const { return m_bitrateSlider; }
    [[nodiscard]] QLabel *bitrateLabel() const { return m_bitrateLabel; }
    [[nodiscard]] QSlider *beautySlider(int number) const; // 1 beauty, 2 whiteness, 3 ruddiness
    [[nodiscard]] QPushButton *localMirrorBtn() const { return m_localMirrorBtn; }
    [[nodiscard]] QPushButton *remoteMirrorBtn() const { return m_remoteMirrorBtn; }
    [[nodiscard]] QPushButton *rotationButton(int tag) const;
    // The tag of the chosen local (remote) rotation button, 0 when none.
    [[nodiscard]] int chosenLocalRotation() const { return m_chosenLocalRotation; }
    [[nodiscard]] int chosenRemoteRotation() const { return m_chosenRemoteRotation; }
    [[nodiscard]] VLMBGMPlayList &playList() { return m_playList; }
    [[nodiscard]] QListWidget *tableView() const { return m_tableView; }
    [[nodiscard]] QPushButton *openLoopBtn() const { return m_openLoopBtn; }
    [[nodiscard]] QPushButton *playOrStopBtn() const { return m_playOrStopBtn; }
    [[nodiscard]] QSlider *voiceSlider() const { return m_voiceSlider; }
    // The file chooser while it is open.
    [[nodiscard]] QFileDialog *openPanel() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeDevicePage();
    QWidget *makeVideoPage();
    QWidget *makeBeautyPage();
    QWidget *makeMusicPage();
    void onTabChanged(int index);
    void showMenuForRow(const QPoint &pos);
    void markRotation(int tag, bool chosen);
    // Marks the tag chosen among the consecutive tags and the others unchosen; the chosen tag, or 0 when outside.
    int markChosenRotation(int firstTag, int lastTag, int tag);
    void selectRemoteRotationWith(int tag);
    void chooseDevice(QComboBox *popUp, int index, void (av::CloudAvClient::*setCurrent)(const QString &));
    void toggleMirror(const char *key, QPushButton *button, bool local);

    LiveContext &m_live;
    UserSession &m_session;
    av::CloudAvClient *m_client = nullptr;
    QTabWidget *m_tabView = nullptr;
    int m_lastTab = 0;
    QComboBox *m_cameraPopUpBtn = nullptr;
    QComboBox *m_micPopUpBtn = nullptr;
    QComboBox *m_speakerDevicePopUpBtn = nullptr;
    QComboBox *m_resolutionPopUpBtn = nullptr;
    QComboBox *m_fpsPopUpBtn = nullptr;
    QSlider *m_bitrateSlider = nullptr;
    QLabel *m_bitrateLabel = nullptr;
    QSlider *m_beautySlider1 = nullptr;
    QSlider *m_beautySlider2 = nullptr;
    QSlider *m_beautySlider3 = nullptr;
    QPushButton *m_localMirrorBtn = nullptr;
    QPushButton *m_remoteMirrorBtn = nullptr;
    QList<QPushButton *> m_rotationButtons;
    int m_chosenLocalRotation = 0;
    int m_chosenRemoteRotation = 0;

    VLMBGMPlayList m_playList;
    QListWidget *m_tableView = nullptr;
    QPushButton *m_openLoopBtn = nullptr;
    QPushButton *m_playOrStopBtn = nullptr;
    QPushButton *m_addBtn = nullptr;
    QLabel *m_musicNote = nullptr;
    bool m_onStage = true;
    QSlider *m_voiceSlider = nullptr;
    QPointer<QFileDialog> m_openPanel;
};
