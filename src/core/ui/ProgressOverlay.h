// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A transient progress overlay over a view: a dark rounded panel with a spinner or a custom view (an icon) above
// a label, optionally dimming the view. It fades in when shown and, once hidden, removes itself from the view.

#include "core/ui/OverlayWidget.h"

class QLabel;
class QVBoxLayout;
class QGraphicsOpacityEffect;
class OverlaySpinner;

class ProgressOverlay : public OverlayWidget {
    Q_OBJECT
public:
    enum class Mode { Indeterminate, CustomView };

    // Makes the overlay over the view and shows it. None without a view.
    static ProgressOverlay *showHUDAddedTo(QWidget *view, bool animated);
    // The last overlay on the view that is not already hiding, or none.
    [[nodiscard]] static ProgressOverlay *HUDForView(QWidget *view);

    // The length of the fade in and out (0.2 s; tests shorten it).
    static void setFadeMs(int ms);
    [[nodiscard]] static int fadeMs();

    void setLabelText(const QString &text);
    [[nodiscard]] QString labelText() const;
    void setMode(Mode mode);
    [[nodiscard]] Mode mode() const { return m_mode; }
    // Shown in custom-view mode in place of the spinner; the overlay takes it over.
    void setCustomView(QWidget *view);
    [[nodiscard]] QWidget *customView() const { return m_customView; }
    void setDimBackground(bool dim);
    [[nodiscard]] bool dimBackground() const { return m_dimBackground; }

    // Hides the overlay (fading out when animated) and then removes it. Hiding twice changes nothing.
    void hideAnimated(bool animated, int afterMs = 0);
    [[nodiscard]] bool isHiding() const { return m_hiding; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit ProgressOverlay(QWidget *parent);
    void finish();

    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    OverlaySpinner *m_spinner = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_customView = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    Mode m_mode = Mode::Indeterminate;
    bool m_dimBackground = false;
    bool m_hiding = false;
};
