// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's side menu: a dark column 65 points wide. Its items, their selection and the panels they show come
// with the menu's own work; for now it is the empty column in its place.

#include <QWidget>

class VLMMenuViewControllerDelegate {
public:
    virtual ~VLMMenuViewControllerDelegate();
};

class VLMMenuViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMMenuViewController(QWidget *parent = nullptr);

    void setDelegate(VLMMenuViewControllerDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] VLMMenuViewControllerDelegate *delegate() const { return m_delegate; }

private:
    VLMMenuViewControllerDelegate *m_delegate = nullptr;
};
