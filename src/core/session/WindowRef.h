// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A pointer to a window (or screen) that someone else owns, typed as what its users need (a widget or an
// interface), which reads as none once the object is gone. The object is given in its own class, so that a layer
// that does not know the class of the stored type (the session knows no widgets) can still hold it.

#include <QObject>
#include <QPointer>

template <class T> class WindowRef {
public:
    // `object` is a QObject and a T.
    template <class U> void set(U *object)
    {
        m_guard = object;
        m_pointer = object;
    }
    void reset()
    {
        m_guard.clear();
        m_pointer = nullptr;
    }
    [[nodiscard]] T *get() const { return m_guard ? m_pointer : nullptr; }
    [[nodiscard]] QObject *object() const { return m_guard.data(); }

private:
    QPointer<QObject> m_guard;
    T *m_pointer = nullptr;
};
