// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's check-in: after a room join, a live whose "checkinfo" is "1" asks the check-in query; when its reply
// says "required" "1", the check-in form covers the console until the form asks to be removed. One form at a time:
// a later join while a form is shown (or its query is out) adds no second one.

#include <QObject>
#include <QPointer>

#include "core/web/VLMCheckInfoViewController.h"

class VLMConsoleCheckIn : public QObject {
    Q_OBJECT
public:
    explicit VLMConsoleCheckIn(QWidget *console);

    // Asks the query for the live when it wants a check-in (`checkinfo` "1").
    void roomJoined(const QString &liveId, const QString &checkinfo);
    // The form shown now; none when there is none.
    [[nodiscard]] VLMCheckInfoViewController *checkInfoVC() const { return m_checkInfoVC; }
    void checkInfoRemoveFromSuperView();

private:
    void addCheckInfoViewWith(const QJsonObject &data);

    QWidget *m_console;
    QPointer<VLMCheckInfoViewController> m_checkInfoVC;
    bool m_asking = false;
};
