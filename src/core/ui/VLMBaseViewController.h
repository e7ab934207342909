// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Base of the login tabs and the live window's views. Logs "===创建:<class>" once the view is made (after the
// derived constructors have run) and "===:<class> dealloc" when it goes.

#include <QWidget>

class VLMBaseViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMBaseViewController(QWidget *parent = nullptr);
    ~VLMBaseViewController() override;

private:
    void viewDidLoad();

    QString m_className;
};
