// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMScrollPaging.h"

#include "core/ui/HNQProgressHUD.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

VLMScrollPaging::VLMScrollPaging(QWidget *sheet, QAbstractScrollArea *list, Actions actions)
    : QObject(sheet), m_sheet(sheet), m_list(list), m_actions(std::move(actions))
{
    // Only the user moves the bar through its actions, and the wheel reaches the list's viewport; both are looked
    // at once the move has been applied.
    connect(m_list->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { QTimer::singleShot(0, this, &VLMScrollPaging::liveScroll); });
    m_list->viewport()->installEventFilter(this);
    m_sheet->installEventFilter(this);
    followWindow();
}

void VLMScrollPaging::followWindow()
{
    QWidget *window = m_sheet->window();
    if (window == m_window)
        return;
    if (m_window && m_window != m_sheet)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != m_sheet)
        window->installEventFilter(this);
    m_selfIsKey = window->isActiveWindow();
}

bool VLMScrollPaging::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (watched == m_list->viewport())
            QTimer::singleShot(0, this, &VLMScrollPaging::liveScroll);
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == m_sheet)
            followWindow();
        break;
    case QEvent::WindowActivate:
        if (watched == m_window) {
            m_selfIsKey = true;
            qInfo("windowDidBecomeKey");
        }
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_window) {
            m_selfIsKey = false;
            qInfo("windowDidResignKey");
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void VLMScrollPaging::liveScroll()
{
    const QPoint pointer = m_sheet->mapFromGlobal(QCursor::pos());
    if (pointer.x() < 0 || pointer.y() < 0 || pointer.x() > m_sheet->width() || pointer.y() > m_sheet->height())
        return;
    if (!m_selfIsKey)
        return;
    const QScrollBar *bar = m_list->verticalScrollBar();
    const int top = bar->value();
    const int bottom = bar->maximum();
    if (top == 0 && !m_loading) {
        m_loading = true;
        HNQProgressHUD::showMessage(QStringLiteral("加载中"), m_sheet);
        if (m_actions.topReset)
            m_actions.topReset();
        schedule(m_actions.topReload);
    }
    if (top == bottom && !m_loading) {
        if (m_actions.bottomStep && !m_actions.bottomStep())
            return;
        m_loading = true;
        HNQProgressHUD::showMessage(QStringLiteral("加载中"), m_sheet);
        schedule(m_actions.nextPage);
    }
}

void VLMScrollPaging::schedule(const std::function<void()> &load)
{
    // Tied to the sheet: gone with it.
    QTimer::singleShot(s_pauseMs, m_sheet, [load] {
        if (load)
            load();
    });
}
