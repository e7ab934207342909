// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/VLMBaseViewController.h"

#include <QDebug>
#include <QMetaObject>

// Logs the creation and the end of a widget under its most derived class name, which the queued
// viewDidLoad() reads from the event loop and keeps in m_className for the destructor, where
// metaObject() yields only this base.
VLMBaseViewController::VLMBaseViewController(QWidget *parent) : QWidget(parent)
{
    // The derived class is only known once its constructor has finished.
    QMetaObject::invokeMethod(this, &VLMBaseViewController::viewDidLoad, Qt::QueuedConnection);
}

VLMBaseViewController::~VLMBaseViewController()
{
    // The name is still empty when the object goes before the event loop has run viewDidLoad();
    // the base class name is logged then.
    const QString name = m_className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_className;
    qDebug().noquote() << QStringLiteral("===:%1 dealloc").arg(name);
}

void VLMBaseViewController::viewDidLoad()
{
    m_className = QString::fromLatin1(metaObject()->className());
    qDebug().noquote() << QStringLiteral("===创建:%1").arg(m_className);
}
