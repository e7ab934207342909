// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The upload area of the materials panel: a click asks its delegate to choose a file, and files dropped on it are
// handed to the delegate as local paths.

#include <QStringList>
#include <QWidget>

class VLMDraggingFilesViewDelegate {
public:
    virtual ~VLMDraggingFilesViewDelegate();
    virtual void dragViewDragDropFromFiles(const QStringList &paths) = 0;
    virtual void uploadFileBtnClick() = 0;
};

class VLMDraggingFilesView : public QWidget {
    Q_OBJECT
public:
    explicit VLMDraggingFilesView(QWidget *parent = nullptr);
    void setDelegate(VLMDraggingFilesViewDelegate *delegate) { m_delegate = delegate; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    VLMDraggingFilesViewDelegate *m_delegate = nullptr;
};
