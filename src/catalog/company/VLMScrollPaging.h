// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The paging rule of the company list sheets. A list has no refresh or load-more button: when the user scrolls it
// to its very top it is reset and reloaded, when the user scrolls it to its very bottom the next page is asked for,
// each load 2.0 s after the trigger, and only while the sheet's window is active and the pointer is over the sheet.
// While a load is scheduled or awaited no other is scheduled. Programmatic scrolling triggers nothing.
//
// The pending load belongs to the sheet: a sheet closed during the pause loads nothing.

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QWidget;

class VLMScrollPaging : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> topReset; // at the top trigger, at once
        std::function<void()> topReload; // 2.0 s later
        // At the bottom trigger, at once; returns false when there is nothing to page (the trigger is dropped).
        std::function<bool()> bottomStep;
        std::function<void()> nextPage; // 2.0 s later
    };

    VLMScrollPaging(QWidget *sheet, QAbstractScrollArea *list, Actions actions);

    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The scheduled load's reply has arrived (data or error): the next trigger may schedule again.
    void loadFinished() { m_loading = false; }
    [[nodiscard]] bool selfIsKey() const { return m_selfIsKey; }

    // Runs the rule once, as a user scroll of the list does.
    void liveScroll();

    // The pause between a trigger and its load (2.0 s; tests shorten it).
    static void setPauseMs(int ms) { s_pauseMs = ms; }
    [[nodiscard]] static int pauseMs() { return s_pauseMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void schedule(const std::function<void()> &load);

    QWidget *m_sheet;
    QAbstractScrollArea *m_list;
    Actions m_actions;
    QPointer<QWidget> m_window;
    bool m_loading = false;
    bool m_selfIsKey = false;

    static inline int s_pauseMs = 2000;
};
