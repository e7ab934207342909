// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The capture-source picker: a sheet offering the screens (section "屏幕") and the windows (section "窗口") the
// cloud client can capture, as a grid of thumbnails, each with the source's icon beside its name. A click (or Return)
// on an item hands its source, untouched, to onSelectSource; "endScreenShare" hands over nothing (nil); closing calls
// nothing. The sources are read once, when it is made. An empty "窗口" section says why: no windows are open, or
// the desktop (Wayland) lets no application capture single windows of others.

#include "platform/av/CloudAvClient.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;

class VLMCaptureSourceWindowController : public QWidget {
    Q_OBJECT
public:
    using SelectSource = std::function<void(const std::optional<av::ScreenCaptureSource> &source)>;

    // Not owned; asked for its sources at once.
    explicit VLMCaptureSourceWindowController(av::CloudAvClient &client, QWidget *parent = nullptr);

    // Windows (kind 0) and screens (kind 1), each in the client's order; other kinds are dropped.
    struct Sections {
        QList<av::ScreenCaptureSource> screenList;
        QList<av::ScreenCaptureSource> windowList;
    };
    [[nodiscard]] static Sections split(const QList<av::ScreenCaptureSource> &sources);

    void setOnSelectSource(SelectSource block) { m_onSelectSource = std::move(block); }
    [[nodiscard]] const Sections &sections() const { return m_sections; }
    [[nodiscard]] QListWidget *screenGrid() const { return m_screenGrid; }
    [[nodiscard]] QListWidget *windowGrid() const { return m_windowGrid; }
    // The line shown in place of an empty "窗口" section (hidden otherwise).
    [[nodiscard]] QLabel *windowNote() const { return m_windowNote; }

    // Shows the picker over the parent window as a window-modal sheet with the parent's frame.
    void beginSheet(QWidget *parentWindow);
    void selectItem(int section, int row);
    void endScreenShare();
    void onClose();

private:
    QListWidget *makeGrid(const QList<av::ScreenCaptureSource> &sources, int section);

    av::CloudAvClient &m_client;
    Sections m_sections;
    SelectSource m_onSelectSource;
    QListWidget *m_screenGrid = nullptr;
    QListWidget *m_windowGrid = nullptr;
    QLabel *m_windowNote = nullptr;
};
