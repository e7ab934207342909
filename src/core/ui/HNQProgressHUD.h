// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The application's one shared progress overlay: a grey rounded panel with a spinner or a success or error icon
// and one line of text, laid over a view. Screens show it while a request runs and for short success and error
// messages. A later show changes the overlay that is shown (wherever it is) instead of stacking another one.
//
// The shared overlay is held weakly: it is a child of the view it covers and is destroyed with it, after which
// the next show makes a new one. The 2 s removal after a success or error removes only the overlay showing that
// message; a message shown in the meantime stays.

#include "core/ui/OverlayWidget.h"

#include <QPointer>

class QLabel;
class OverlaySpinner;

class HNQProgressHUD : public OverlayWidget {
    Q_OBJECT
public:
    // Spinner and text; stays until dismiss.
    static void showMessage(const QString &text, QWidget *view);
    // "success" icon and text; removed after 2 s.
    static void showSuccess(const QString &text, QWidget *view);
    // "error" icon and text; removed after 2 s.
    static void showError(const QString &text, QWidget *view);
    // Text alone, a plain notice; removed after 2 s.
    static void showInfo(const QString &text, QWidget *view);
    // Removes the shared overlay at once; nothing when none is shown.
    static void dismiss();
    // Makes the shared overlay over the view (replacing one shown elsewhere). None without a view.
    static HNQProgressHUD *createWithFatherView(QWidget *view);

    // The overlay shown now, or none.
    [[nodiscard]] static HNQProgressHUD *shared();

    // How long a success or error stays before it is removed (2 s; tests shorten it).
    static void setRemoveAfterMs(int ms) { s_removeAfterMs = ms; }
    [[nodiscard]] static int removeAfterMs() { return s_removeAfterMs; }

    [[nodiscard]] QWidget *bjView() const { return m_bjView; }
    [[nodiscard]] QWidget *hudView() const { return m_hudView; }
    [[nodiscard]] OverlaySpinner *progressView() const { return m_progressView; }
    [[nodiscard]] QLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel *tagImageView() const { return m_tagImageView; }
    // The name of the icon shown ("success", "error"), empty while the spinner or a plain notice shows.
    [[nodiscard]] QString tagImageName() const { return m_tagImageName; }

private:
    enum class Kind { Progress, Success, Error, Info };

    explicit HNQProgressHUD(QWidget *parent);
    static void present(const QString &text, QWidget *view, Kind kind);
    void remove();

    QWidget *m_bjView = nullptr;
    QWidget *m_hudView = nullptr;
    OverlaySpinner *m_progressView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_tagImageView = nullptr;
    QString m_tagImageName;
    quint64 m_generation = 0; // which show the overlay displays now

    static inline QPointer<HNQProgressHUD> s_shared;
    static inline quint64 s_lastGeneration = 0;
    static inline int s_removeAfterMs = 2000;
};
