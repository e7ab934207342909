// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/RoomReceived.h"

#include "core/models/MemberId.h"
#include "core/models/ServerText.h"

#include <climits>

namespace RoomReceived {

namespace {

// An exact integer, or 0 when the value is no integer (a fraction, out of range, not a number).
qint64 integerValue(const QJsonValue &value)
{
    return JsonModel::exactInteger(value).value_or(0);
}

// A code or command: an exact integer within int, or 0 (no code) for anything else.
int codeValue(const QJsonValue &value)
{
    const qint64 n = integerValue(value);
    // The range is checked before the cast, so an outsized number cannot wrap into a real code:
    // with a 32-bit int, 4294967496 (2^32 + 200) would narrow to 200, but here it reads as 0.
    return n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : 0;
}

// The member an entry describes; none when its id names nobody (empty, not a number, not above 0).
std::optional<VLMOnlineUserModel> memberFrom(const QJsonObject &object, bool online)
{
    // A record that does not decode leaves a default model rather than ending here, so the entry
    // can still be kept on the strength of its id alone, read from the raw JSON below.
    VLMOnlineUserModel member = JsonModel::fromJson<VLMOnlineUserModel>(object).value_or(VLMOnlineUserModel{});
    if (member.uasid.isEmpty())
        member.uasid = MemberId::text(object.value(QLatin1String("uasid")));
    if (MemberId::number(member.uasid) <= 0)
        return std::nullopt;
    // Only true is forced. With online false, the member keeps whatever is_online its record
    // decoded to.
    if (online)
        member.is_online = QStringLiteral("1");
    return member;
}

// Takes a field as it comes: an absent field, null or a non-object gives no member, so callers
// need no check of their own.
std::optional<VLMOnlineUserModel> memberFrom(const QJsonValue &value, bool online)
{
    return value.isObject() ? memberFrom(value.toObject(), online) : std::nullopt;
}

// The room names the fields of its answers after their action: "grab_mic_members" lists the members of the answer to
// "grab_mic_members", "hold_mic_success" names the member of "hold_mic".
QString named(RoomMessage kind, const char *suffix = "")
{
    return RoomWire::actionOf(kind) + QLatin1String(suffix);
}

QString idIn(const QJsonObject &object, const QString &key)
{
    return MemberId::text(object.value(key));
}

// Peer commands carry their payload one level down, in the "raw" object of the data. Without it
// this is an empty object, and each later lookup then reads as absent.
QJsonObject rawOf(const Frame &frame)
{
    return frame.data.value(QLatin1String("raw")).toObject();
}

} // namespace

// Gives a model for every input: a non-object is decoded as an empty object, and a failed decode
// becomes a default model. A caller that must tell "no message" apart checks the value first, as
// Chat::read does.
TopicMessageModel chatMessageFrom(const QJsonValue &value)
{
    return JsonModel::fromJson<TopicMessageModel>(value.toObject()).value_or(TopicMessageModel{});
}

Frame::Frame(const QJsonObject &whole)
    : message(whole), data(whole.value(QLatin1String("data")).toObject()),
      from(MemberId::text(whole.value(QLatin1String("from_id"))))
{ }

int Frame::code() const
{
    return codeValue(message.value(QLatin1String("code")));
}

std::optional<RoomMessage> Frame::kind() const
{
    const QString action = message.value(QLatin1String("action")).toString();
    // The cmd is read only for actions that carry peer commands. For the others it is 0, so a
    // stray raw.cmd cannot change which message is found.
    const int cmd = RoomWire::carriesPeerCommands(action) ? codeValue(rawOf(*this).value(QLatin1String("cmd"))) : 0;
    const std::optional<RoomMessage> found = RoomWire::find(action, cmd);
    // The wire table also holds messages this client does not read; those give none, just as an
    // unknown action does.
    if (!found || !RoomWire::isReceived(*found))
        return std::nullopt;
    return found;
}

Refusal Refusal::read(const Frame &frame)
{
    // Looked up by action alone and without the isReceived test of Frame::kind(), because a
    // refusal may concern a message this client only writes.
    return {frame.code(), RoomWire::find(frame.message.value(QLatin1String("action")).toString()),
            ServerText::shown(frame.message.value(QLatin1String("message")))};
}

// The own entry, the member list and the joining member are read independently, so one frame may
// fill several of them and an absent one leaves its defaults.
Join Join::read(const Frame &frame)
{
    Join join;
    join.message = frame.message;
    if (const QJsonValue info = frame.data.value(QLatin1String("room_member_info")); info.isObject()) {
        join.ownEntry = info.toObject();
        join.own = memberFrom(*join.ownEntry, true);
        // Judged on the raw entry's id, not on the decoded own model.
        join.ownIdValid = MemberId::number(join.ownEntry->value(QLatin1String("uasid"))) > 0;
    }
    const QJsonArray list = frame.data.value(QLatin1String("room_member_list")).toArray();
    // Set before entries are filtered: a list of three entries that name nobody gives listed true
    // with members empty.
    join.listed = !list.isEmpty();
    join.members.reserve(list.size());
    for (const QJsonValue &entry : list)
        if (const auto member = memberFrom(entry, false))
            join.members.append(*member);
    if (const QJsonValue joined = frame.data.value(QLatin1String("room_member_join")); joined.isObject()) {
        join.joinedEntry = joined.toObject();
        join.joined = memberFrom(*join.joinedEntry, true);
    }
    return join;
}

std::optional<MemberLeft> MemberLeft::read(const Frame &frame)
{
    const QJsonValue entry = frame.data.value(named(RoomMessage::MemberOffline));
    const std::optional<VLMOnlineUserModel> member = memberFrom(entry, false);
    if (!member)
        return std::nullopt;
    return MemberLeft{entry.toObject(), *member};
}

Hand Hand::read(RoomMessage kind, const Frame &frame)
{
    return {idIn(frame.data, named(kind, "_success")), idIn(frame.data, named(kind, "_member"))};
}

MemberList MemberList::read(RoomMessage kind, const Frame &frame)
{
    MemberList list;
    // A non-object entry reads as an empty object, has no id and is skipped. Order and duplicates
    // are kept as sent.
    for (const QJsonValue &entry : frame.data.value(named(kind)).toArray())
        if (const QString id = idIn(entry.toObject(), QStringLiteral("uasid")); !id.isEmpty())
            list.ids.append(id);
    return list;
}

StageChange StageChange::read(RoomMessage kind, const Frame &frame)
{
    // A member leaving the stage is named as its "member", the others as the action's "success".
    const bool left = kind == RoomMessage::HoldMicCancel;
    return {idIn(frame.data, named(kind, left ? "_member" : "_success")), frame.from};
}

OnStage OnStage::read(const Frame &frame)
{
    return {idIn(frame.data, named(RoomMessage::HoldMic, "_success")),
            idIn(frame.data, named(RoomMessage::HoldMic, "_granted"))};
}

Presentation Presentation::read(const QJsonObject &object)
{
    return {idIn(object, QStringLiteral("folder_id")), idIn(object, QStringLiteral("speak_id"))};
}

LayoutSync LayoutSync::read(RoomMessage kind, const Frame &frame)
{
    LayoutSync sync;
    sync.pushed = kind == RoomMessage::PushLayoutSync;
    sync.from = frame.from;
    sync.data = frame.data;
    const QJsonValue described = frame.data.value(QLatin1String("layout_sync_data"));
    // Kept apart from the layout text, which is empty both when there is no description and when
    // the description names no layout.
    sync.described = described.isObject();
    const QJsonObject layout = described.toObject();
    sync.layout = layout.value(QLatin1String("layout")).toString();
    if (const QJsonValue presentation = layout.value(QLatin1String("ppt_folder_speak")); presentation.isObject())
        sync.presentation = Presentation::read(presentation.toObject());
    if (const QJsonValue success = frame.data.value(QLatin1String("layout_sync_success")); success.isObject()) {
        const QJsonObject confirmed = success.toObject();
        // Unlike the pushed presentation, a confirmed one is always set; without a
        // "ppt_folder_speak" object its ids are empty.
        sync.confirmed = Confirmed{confirmed.value(QLatin1String("layout")).toString(),
                                   Presentation::read(confirmed.value(QLatin1String("ppt_folder_speak")).toObject())};
    }
    return sync;
}

PushedPage PushedPage::read(const Frame &frame)
{
    PushedPage pushed{frame.from, std::nullopt};
    const QJsonObject media = frame.data.value(QLatin1String("media_sync_data")).toObject();
    // Presence of the key decides, not its value; without it the sender is still returned, with no
    // page.
    if (media.contains(QLatin1String("page_filepath")))
        pushed.page = media;
    return pushed;
}

PulledPage PulledPage::read(const Frame &frame)
{
    const QJsonValue media = frame.data.value(QLatin1String("media_sync_data"));
    // The file id must be an exact integer above 0: 7 gives the page, while 0, -1, 1.5 or a
    // missing id gives none.
    if (!media.isObject() || integerValue(media.toObject().value(QLatin1String("page_fileid"))) <= 0)
        return {};
    return {media.toObject()};
}

SpeakerChange SpeakerChange::read(const Frame &frame)
{
    const QJsonObject member = frame.data.value(QLatin1String("speaker_member")).toObject();
    return {frame.from, idIn(member, QStringLiteral("target")), member.value(QLatin1String("role")).toString()};
}

Chat Chat::read(const Frame &frame, const QVariant &prepared)
{
    const QJsonValue chat = frame.data.value(QLatin1String("chat_message"));
    if (!chat.isObject())
        return {};
    // The exact type is tested because value() on another type could hand back a default model. An
    // empty or different variant falls through to decoding here, which is also how prepare() uses
    // this method.
    if (prepared.metaType() == QMetaType::fromType<TopicMessageModel>())
        return {prepared.value<TopicMessageModel>()};
    return {chatMessageFrom(chat)};
}

ChatPage ChatPage::read(const Frame &frame, const QVariant &prepared)
{
    const QJsonValue list = frame.data.value(QLatin1String("chat_message_list"));
    // Not an array means no page at all, while an empty array gives a page with no messages.
    if (!list.isArray())
        return {};
    if (prepared.metaType() == QMetaType::fromType<QList<TopicMessageModel>>())
        return {prepared.value<QList<TopicMessageModel>>()};
    QList<TopicMessageModel> page;
    page.reserve(list.toArray().size());
    // Entries are not filtered, so the page has as many messages as the array has entries.
    for (const QJsonValue &value : list.toArray())
        page.append(chatMessageFrom(value));
    return {page};
}

LiveStatus LiveStatus::read(const Frame &frame)
{
    const QJsonObject status = frame.data.value(QLatin1String("push_live_status_data")).toObject();
    const QJsonValue device = status.value(QLatin1String("device_info"));
    // The optional is spelled out because the two branches of the conditional, QJsonObject and
    // nullopt, have no common type.
    return {frame.from, device.isObject() ? std::optional<QJsonObject>(device.toObject()) : std::nullopt};
}

SurveyStatistics SurveyStatistics::read(const Frame &frame)
{
    return {frame.message};
}

PeerCommand PeerCommand::read(RoomMessage kind, const Frame &frame)
{
    return {kind, frame.from, rawOf(frame).value(QLatin1String("msg")).toString()};
}

SurveyChange SurveyChange::read(const Frame &frame)
{
    // An absent or non-array "items" reads as an empty list, the same as a survey change that
    // lists nothing.
    return {frame.from, rawOf(frame).value(QLatin1String("items")).toArray()};
}

Gift Gift::read(const Frame &frame)
{
    const QJsonValue gift = rawOf(frame).value(QLatin1String("data"));
    return {frame.from, gift.isObject() ? std::optional<QJsonObject>(gift.toObject()) : std::nullopt};
}

// Builds its own Frame from the value and passes no prepared model, so the readers do the full
// decode here. The types stored must stay those Chat::read and ChatPage::read test for; otherwise
// they ignore the result and decode again.
QVariant prepare(const QJsonValue &value)
{
    const Frame frame(value.toObject());
    const std::optional<RoomMessage> kind = RoomWire::find(frame.message.value(QLatin1String("action")).toString());
    if (kind == RoomMessage::PushMessageText) {
        if (const std::optional<TopicMessageModel> message = Chat::read(frame, {}).message)
            return QVariant::fromValue(*message);
    } else if (kind == RoomMessage::PullHistoryMessage) {
        if (const std::optional<QList<TopicMessageModel>> page = ChatPage::read(frame, {}).messages)
            return QVariant::fromValue(*page);
    }
    // An invalid variant, for other actions and for chat frames without their content, tells the
    // readers that nothing was prepared.
    return {};
}

} // namespace RoomReceived
