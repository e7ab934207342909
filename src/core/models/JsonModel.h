// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one JSON-to-model mapper of the client. A reply model is a plain struct whose fields carry the names of the
// JSON keys; it declares its fields once with VLM_JSON_MODEL, and fromJson/toJson walk that declaration:
//
//   struct LiveModel {
//       QString _id;
//       QString title;
//       VLM_JSON_MODEL(LiveModel, VLM_REQUIRED_KEY(_id, "id"), VLM_FIELD(title))
//   };
//
// Rules: keys that are not fields are ignored; an optional field may be absent or null; a required field that is
// absent, null or of an unusable type makes the whole record fail. A number arriving for a text field becomes its
// decimal text (true/false become "1"/"0"), a numeric text arriving for a number field becomes the number. A nested
// model is made from a JSON object, a list of models element by element from an array of objects; an element that
// fails is dropped and does not fail its parent.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

namespace JsonModel {

template <class M> struct Field {
    QLatin1StringView key;
    bool required;
    bool (*read)(M &, QJsonValueConstRef);
    void (*write)(const M &, QJsonObject &, QLatin1StringView);
};

template <class T>
concept Mapped = requires
{
    T::jsonFields();
};

// ---- reading one value ----------------------------------------------------------------------------------------

QString numberText(double value);
// The integer a value holds exactly: a JSON number with no fractional part inside the 64-bit range (read without a
// detour through double, so 9007199254740993 stays itself), or a text that is a decimal integer. None for fractions,
// numbers out of range, other texts and other types. Codes and commands from the wire are read with it.
std::optional<qint64> exactInteger(const QJsonValue &v);

bool read(const QJsonValue &v, QString &out);
bool read(const QJsonValue &v, int &out);
bool read(const QJsonValue &v, qint64 &out);
bool read(const QJsonValue &v, double &out);
bool read(const QJsonValue &v, bool &out);
bool read(const QJsonValue &v, QJsonObject &out);
bool read(const QJsonValue &v, QJsonArray &out);

template <Mapped M> std::optional<M> fromJson(const QJsonObject &object, QString *error = nullptr);
template <Mapped M> bool fill(M &model, const QJsonObject &object, QString *error = nullptr);

// Reading straight from an element of a parsed object, without making a QJsonValue of it first (a text field then
// costs one conversion instead of a copy and a conversion). Types without a direct reader go through QJsonValue.
bool read(QJsonValueConstRef v, QString &out);
template <class T> bool read(QJsonValueConstRef v, T &out);

template <Mapped M> bool read(const QJsonValue &v, M &out)
{
    if (!v.isObject())
        return false;
    auto mapped = fromJson<M>(v.toObject());
    if (!mapped)
        return false;
    out = std::move(*mapped);
    return true;
}

template <Mapped M> bool read(const QJsonValue &v, QList<M> &out)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    QList<M> list;
    list.reserve(array.size());
    for (const auto element : array) {
        if (!element.isObject())
            continue;
        // Filled in place; an element that fails is taken out again.
        list.emplaceBack();
        if (!fill(list.last(), element.toObject()))
            list.removeLast();
    }
    out = std::move(list);
    return true;
}

template <class T> bool read(QJsonValueConstRef v, T &out)
{
    return read(QJsonValue(v), out);
}

// ---- writing one value ----------------------------------------------------------------------------------------

inline QJsonValue write(const QString &v)
{
    return v;
}
inline QJsonValue write(int v)
{
    return v;
}
inline QJsonValue write(qint64 v)
{
    return v;
}
inline QJsonValue write(double v)
{
    return v;
}
inline QJsonValue write(bool v)
{
    return v;
}
inline QJsonValue write(const QJsonObject &v)
{
    return v;
}
inline QJsonValue write(const QJsonArray &v)
{
    return v;
}

template <Mapped M> QJsonObject toJson(const M &model);

template <Mapped M> QJsonValue write(const M &v)
{
    return toJson(v);
}

template <Mapped M> QJsonValue write(const QList<M> &list)
{
    QJsonArray array;
    for (const M &m : list)
        array.append(toJson(m));
    return array;
}

// ---- field accessors made from a member pointer ---------------------------------------------------------------

template <class C, auto Member> using MemberType = std::remove_cvref_t<decltype(std::declval<C &>().*Member)>;

template <class C, auto Member> bool readMember(C &object, QJsonValueConstRef v)
{
    return read(v, object.*Member);
}

template <class C, auto Member> void writeMember(const C &object, QJsonObject &json, QLatin1StringView key)
{
    using T = MemberType<C, Member>;
    const T &value = object.*Member;
    if constexpr (std::is_same_v<T, QString>) {
        if (value.isNull())
            return; // never set: leave the key out, as the server would
    }
    json.insert(key, write(value));
}

template <class C, auto Member> constexpr Field<C> field(const char *key, bool required)
{
    return {QLatin1StringView(key), required, &readMember<C, Member>, &writeMember<C, Member>};
}

// ---- whole records ----------------------------------------------------------------------------------------------

template <Mapped M> bool fill(M &model, const QJsonObject &object, QString *error)
{
    const auto end = object.constEnd();
    for (const Field<M> &f : M::jsonFields()) {
        const auto it = object.constFind(f.key);
        bool present = false;
        if (it != end) {
            const QJsonValue::Type type = (*it).type();
            present = type != QJsonValue::Null && type != QJsonValue::Undefined;
        }
        if (!present || !f.read(model, *it)) {
            if (f.required) {
                if (error)
                    *error = QStringLiteral("missing required field \"%1\"").arg(f.key);
                return false;
            }
        }
    }
    return true;
}

template <Mapped M> std::optional<M> fromJson(const QJsonObject &object, QString *error)
{
    std::optional<M> model(std::in_place);
    if (!fill(*model, object, error))
        return std::nullopt;
    return model;
}

template <Mapped M> QList<M> listFromJson(const QJsonArray &array)
{
    QList<M> list;
    read(QJsonValue(array), list);
    return list;
}

template <Mapped M> QJsonObject toJson(const M &model)
{
    QJsonObject json;
    for (const Field<M> &f : M::jsonFields())
        f.write(model, json, f.key);
    return json;
}

} // namespace JsonModel

#define VLM_FIELD(name) ::JsonModel::field<Self, &Self::name>(#name, false)
#define VLM_FIELD_KEY(name, key) ::JsonModel::field<Self, &Self::name>(key, false)
#define VLM_REQUIRED(name) ::JsonModel::field<Self, &Self::name>(#name, true)
#define VLM_REQUIRED_KEY(name, key) ::JsonModel::field<Self, &Self::name>(key, true)

#define VLM_JSON_MODEL(Type, ...)                                                                                      \
    static const auto &jsonFields()                                                                                    \
    {                                                                                                                  \
        using Self = Type;                                                                                             \
        static const auto fields = std::array{__VA_ARGS__};                                                            \
        return fields;                                                                                                 \
    }
