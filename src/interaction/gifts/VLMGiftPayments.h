// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Paying for gifts and handing them to the room. The application owns it for the whole run, so it outlives every
// live console: a gift whose payment is answered after its console has closed (the user left the live meanwhile) is
// still settled (the balance goes down) and its giver is told that it was charged and did not reach the room.
// Main thread only.

#include "interaction/gifts/VLMGiftModel.h"

#include "signalling/hub/VLMRoomRequests.h"

#include <QObject>

#include <functional>
#include <memory>

class NQBaseDataEngine;
class QWidget;
class UserSession;

class VLMGiftPayments : public QObject {
    Q_OBJECT
public:
    // The gifts are paid by the user of `session` (outliving this object).
    explicit VLMGiftPayments(UserSession &session, QObject *parent = nullptr);
    ~VLMGiftPayments() override;

    // Records the gift on the server for the live `liveId` (the server charges it). Once it is paid the balance goes
    // down and `paid` runs, and the gift is broadcast in `room`, the room of `console`: its
    // success is shown over the console once the broadcast is written (at once, or once the room is rejoined). When
    // the console has closed meanwhile (or left its live), or the room cannot take the broadcast, the giver is told
    // that the gift was paid and did not reach the room (in an alert of the application, or over the console). The
    // room is used only while the console lives and has not left its live.
    void pay(const VLMGiftModel &gift, const QString &liveId, QWidget *console, VLMRoomRequests *room,
             std::function<void()> paid);

    // Payments sent and not answered yet.
    [[nodiscard]] qsizetype pending() const { return m_requests.size(); }

private:
    void settled(const std::shared_ptr<NQBaseDataEngine> &request);

    UserSession &m_session;
    QList<std::shared_ptr<NQBaseDataEngine>> m_requests; // each cancelled if dropped
};
