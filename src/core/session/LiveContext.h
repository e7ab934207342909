// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the client holds about the one live it has open: the live's id and detail, the user's roles in it and the
// media service signature for its room. The live console owns the context of the live it runs; the quiz window and
// the recording viewer use the session's standing one. PZSingleton forwards to the context of the open live.

#include "core/models/ReplyModels.h"

#include <QString>

#include <optional>

class LiveContext {
public:
    [[nodiscard]] QString currentLiveID() const { return m_currentLiveID; }
    void setCurrentLiveID(const QString &id) { m_currentLiveID = id; }

    [[nodiscard]] const std::optional<LiveDetailModel> &liveInfo() const { return m_liveInfo; }
    // Stores the detail and works out again whether the user (`selfId`, none when nobody is signed in) is a
    // compere of it.
    void setLiveInfo(std::optional<LiveDetailModel> detail, const std::optional<QString> &selfId);

    // Lists the member among the live's speakers (`speaker`) or takes it off. The list holds each member once, under
    // the id rule ("0012" is 12): a member listed already is not listed again, and every entry of a member that stops
    // being a speaker goes. A new entry is `entry` (the member's account id, and its name and picture when they are
    // known). The detail is then stored as setLiveInfo() stores it. Nothing without a detail.
    void setSpeakerListed(const LecturerModel &entry, bool speaker, const std::optional<QString> &selfId);

    [[nodiscard]] bool selfIsHost() const { return m_selfIsHost; }
    void setSelfIsHost(bool on) { m_selfIsHost = on; }
    [[nodiscard]] bool isCompere() const { return m_isCompere; }
    void setIsCompere(bool on) { m_isCompere = on; }
    [[nodiscard]] bool isSpeaker() const { return m_isSpeaker; }
    void setIsSpeaker(bool on) { m_isSpeaker = on; }
    // Drops the three roles (the user has left the live).
    void clearRoles() { m_selfIsHost = m_isCompere = m_isSpeaker = false; }

    [[nodiscard]] QString avSig() const { return m_avSig; }
    void setAvSig(const QString &sig) { m_avSig = sig; }
    [[nodiscard]] QString privMapEncrypt() const { return m_privMapEncrypt; }
    void setPrivMapEncrypt(const QString &value) { m_privMapEncrypt = value; }

    // The roles the live's detail gives a member: the host (the first of the hosts) and the comperes are named by
    // their record id, the speakers by their account id. Ids match under MemberId::same ("0012" is 12); without the
    // detail nobody has a role.
    [[nodiscard]] bool checkUserIsHostWithID(const QString &id) const;
    [[nodiscard]] bool checkUserIsCompereWithID(const QString &id) const;
    [[nodiscard]] bool isSpeakerWithID(const QString &id) const;
    [[nodiscard]] bool isSpeakerWithModel(const VLMOnlineUserModel &member) const
    {
        return isSpeakerWithID(member.uasid);
    }
    // The member presents in the live: its host, a compere or a speaker. Such a member may switch the room's layout
    // and is on the video wall without being on stage.
    [[nodiscard]] bool mayPresentWithID(const QString &id) const;

    // The same rules over a detail that is not (yet) a live's context.
    [[nodiscard]] static bool isHostIn(const LiveDetailModel &detail, const QString &id);
    [[nodiscard]] static bool isCompereIn(const LiveDetailModel &detail, const QString &id);
    [[nodiscard]] static bool isSpeakerIn(const LiveDetailModel &detail, const QString &id);

private:
    QString m_currentLiveID;
    std::optional<LiveDetailModel> m_liveInfo;
    bool m_selfIsHost = false;
    bool m_isCompere = false;
    bool m_isSpeaker = false;
    QString m_avSig;
    QString m_privMapEncrypt;
};
