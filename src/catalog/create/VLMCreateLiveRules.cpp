// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMCreateLiveRules.h"

#include "core/models/JsonModel.h"
#include "core/tools/PZTools.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace VLMCreateLiveRules {

namespace {

QJsonObject pageData(const QJsonObject &webDic)
{
    return webDic.value(QStringLiteral("data")).toObject();
}

VLMCreateLiveModel field(const QString &label, const QString &shown, const QString &key, const QString &value,
                         bool optional)
{
    VLMCreateLiveModel row =
        VLMCreateLiveModel::CreateWithLeftStr(label, shown, VLMCreateLiveModel::Field, key, optional);
    row.value = value;
    return row;
}

VLMCreateLiveModel spacer()
{
    return VLMCreateLiveModel::CreateWithLeftStr(QString(), QString(), VLMCreateLiveModel::Spacer, QString(), false);
}

} // namespace

QString text(const QJsonValue &value)
{
    if (value.isDouble()) {
        if (const auto exact = JsonModel::exactInteger(value))
            return QString::number(*exact);
        return JsonModel::numberText(value.toDouble());
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.isString() ? value.toString() : QString();
}

bool visible(const QJsonObject &data, const QString &key)
{
    const QJsonValue block = data.value(key);
    return block.isObject() && text(block[QStringLiteral("visible")]) == QLatin1String("1");
}

QJsonObject webDicFrom(const QString &jsonStr, const QJsonObject &companySettings)
{
    QJsonObject page = PZTools::jsonStringToNSDictionary(jsonStr).toObject();
    QJsonObject data = page.value(QStringLiteral("data")).toObject();
    for (const char *key : {"speak", "disease", "zhuchiren", "zhubo"}) {
        const QString k = QLatin1String(key);
        const QJsonValue own = data.value(k);
        if ((own.isUndefined() || own.isNull()) && companySettings.contains(k))
            data.insert(k, companySettings.value(k));
    }
    page.insert(QStringLiteral("data"), data);
    return page;
}

QString diseaseTitles(const QString &ids, const VLMDiseaseList &diseases)
{
    QStringList titles;
    for (const QString &id : ids.split(QLatin1Char(','))) {
        for (const auto &disease : diseases) {
            if (disease->_id == id) {
                titles << disease->title;
                break;
            }
        }
    }
    return titles.join(QLatin1Char(','));
}

QString accessText(const QString &type)
{
    if (type == QLatin1String("1"))
        return QStringLiteral("公开");
    if (type == QLatin1String("2"))
        return QStringLiteral("密码访问:") + kPasswordMask;
    if (type == QLatin1String("3"))
        return QStringLiteral("白名单访问");
    if (type == QLatin1String("4"))
        return QStringLiteral("付费访问");
    if (type == QLatin1String("5"))
        return QStringLiteral("内部公开");
    return QString();
}

QList<VLMCreateLiveModel> createData(const QJsonObject &webDic, const VLMDiseaseList &diseases)
{
    const QJsonObject data = pageData(webDic);
    const QString push = text(data.value(QStringLiteral("pushlivetype")));
    const bool teaching = push == QLatin1String("0");
    const bool interactive = push == QLatin1String("2");

    QList<VLMCreateLiveModel> rows;
    rows << VLMCreateLiveModel::CreateWithLeftStr(QStringLiteral("封面"), QString(), VLMCreateLiveModel::Cover,
                                                  QStringLiteral("img"), false);
    rows << spacer();
    rows << field(QStringLiteral("直播标题"), QString(), QStringLiteral("title"), QString(), false);
    if (visible(data, QStringLiteral("disease"))) {
        const QString ids = text(data.value(QStringLiteral("disease_ids")));
        rows << field(QStringLiteral("科室"), diseaseTitles(ids, diseases), QStringLiteral("disease_ids"), ids, false);
    }
    if (interactive && visible(data, QStringLiteral("speak")))
        rows << field(QStringLiteral("讲者"), QString(), QStringLiteral("speak_ids"), QString(), true);
    rows << spacer();
    rows << field(QStringLiteral("开始时间"), QString(), QStringLiteral("start_time"), QString(), false);
    rows << field(QStringLiteral("结束时间"), QString(), QStringLiteral("end_time"), QString(), false);
    rows << spacer();
    if (teaching || interactive) {
        rows << field(QStringLiteral("会议资料"), QString(), QStringLiteral("slide"), QStringLiteral("1"), interactive);
        rows << spacer();
    }
    const QJsonValue access = data.value(QStringLiteral("accesstype"));
    if (!data.contains(QStringLiteral("accesstype"))) {
        rows << field(QStringLiteral("观看权限"), QStringLiteral("内部公开"), QStringLiteral("access_type"),
                      QStringLiteral("5"), false);
        rows << spacer();
    } else if (visible(data, QStringLiteral("accesstype"))) {
        const QString type = text(access[QStringLiteral("type")]);
        VLMCreateLiveModel row =
            field(QStringLiteral("观看权限"), accessText(type), QStringLiteral("access_type"), type, false);
        row.zs_watch_password = text(access[QStringLiteral("passwrod")]);
        rows << row << spacer();
    }
    rows << field(QStringLiteral("直播介绍"), QString(), QStringLiteral("introduction"), QString(), true);
    for (VLMCreateLiveModel &row : rows)
        row.pushLiveType = push;
    return rows;
}

bool applyAccessChoice(VLMCreateLiveModel &row, const QString &type, const QString &password)
{
    if (type.isEmpty())
        return false;
    row.value = type;
    row.rightStr = accessText(type);
    if (type == QLatin1String("2"))
        row.zs_watch_password = password;
    return true;
}

bool compareWithFirstTime(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return true;
    static const QRegularExpression separators(QStringLiteral("[-:\\s]"));
    auto number = [](QString t) {
        t.remove(separators);
        bool ok = false;
        const qulonglong n = t.toULongLong(&ok);
        return ok ? n : 0;
    };
    return number(first) < number(second);
}

bool toggleSlide(VLMCreateLiveModel &row)
{
    if (row.pushLiveType != QLatin1String("2"))
        return false;
    row.value = row.value == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    return true;
}

Submit submitParams(const QList<VLMCreateLiveModel> &rows, const QJsonObject &webDic)
{
    Submit out;
    QVariantMap &p = out.params;
    for (const VLMCreateLiveModel &row : rows) {
        if (row.type == VLMCreateLiveModel::Cover) {
            if (row.value.isEmpty()) {
                out.alert = QStringLiteral("请选择封面");
                return out;
            }
            const std::pair<const char *, const QString *> pictures[] = {{"img", &row.img},
                                                                         {"img_thumb", &row.img_thumb},
                                                                         {"img_small", &row.img_small},
                                                                         {"img_little", &row.img_little}};
            for (const auto &[key, value] : pictures)
                if (!value->isEmpty())
                    p.insert(QLatin1String(key), *value);
        } else if (row.type == VLMCreateLiveModel::Field) {
            if (row.value.isEmpty()) {
                if (!row.isOptional) {
                    out.alert = QStringLiteral("%1不能为空").arg(row.leftStr);
                    return out;
                }
                continue;
            }
            p.insert(row.key, row.value);
            if (row.key == QLatin1String("access_type") && row.value == QLatin1String("2")
                && !row.zs_watch_password.isEmpty())
                p.insert(QStringLiteral("zs_watch_password"), row.zs_watch_password);
        }
    }
    const QJsonObject data = pageData(webDic);
    const QString push = text(data.value(QStringLiteral("pushlivetype")));
    p.insert(QStringLiteral("pushlivetype"), push);
    auto copy = [&](const char *from, const char *to) {
        const QJsonValue v = data.value(QLatin1String(from));
        if (!v.isUndefined() && !v.isNull())
            p.insert(QLatin1String(to), text(v));
    };
    if (push == QLatin1String("2")) {
        copy("zhubo_id", "zhubo_id");
        copy("zhuchiren_ids", "zhuchiren_ids");
    }
    if (!p.contains(QStringLiteral("access_type"))) {
        const QJsonValue access = data.value(QStringLiteral("accesstype"));
        const QString type = text(access[QStringLiteral("type")]);
        if (!type.isEmpty()) {
            p.insert(QStringLiteral("access_type"), type);
            if (type == QLatin1String("2"))
                p.insert(QStringLiteral("zs_watch_password"), text(access[QStringLiteral("passwrod")]));
        }
    }
    if (!visible(data, QStringLiteral("disease")))
        copy("disease_ids", "disease_ids");
    p.insert(QStringLiteral("jsdata"), PZTools::dataTOjsonString(webDic));
    return out;
}

} // namespace VLMCreateLiveRules
