// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/materials/VLMDraggingFilesView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

VLMDraggingFilesViewDelegate::~VLMDraggingFilesViewDelegate() = default;

namespace {

QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

VLMDraggingFilesView::VLMDraggingFilesView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uploadBtnBgView"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
}

void VLMDraggingFilesView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localPaths(event->mimeData()).isEmpty() && (event->possibleActions() & (Qt::CopyAction | Qt::LinkAction))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VLMDraggingFilesView::dropEvent(QDropEvent *event)
{
    const QStringList paths = localPaths(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!paths.isEmpty() && m_delegate)
        m_delegate->dragViewDragDropFromFiles(paths);
}

void VLMDraggingFilesView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_delegate)
        m_delegate->uploadFileBtnClick();
}
