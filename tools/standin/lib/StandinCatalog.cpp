// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The company catalog and live creation, on the "production" API base ("/api/v1/<name>"):
// - "livevideo" / "morevideo": the catalog rows of one department and the pages of one of its groups;
// - "live/mycreate": the caller's created lives, ten at a time after "last_id";
// - "companydisease", "userrelations", "companyseeting": departments, pickable speakers and live settings;
// - "live/create": stores the live among the demo lives (so the lists, the catalog and the detail show it);
// - "uploadimg": stores a cover and its three thumbnails on the CDN.
// The catalog itself is generated: several hundred lives over six departments, each in four groups. A generated live
// is kept nowhere; its detail is made from its id when asked for, so every one of them opens: those not over in the
// console, those over as a recording of the one short clip.
#include "Standin.h"

#include <QDateTime>
#include <QImage>

#include <memory>

namespace standin {
namespace {

// Computes the catalog from two numbers, the department and the live's index in it, which fix its
// id, status, kind and times. List routes build rows from these numbers, and generatedLive() turns
// an id back into them when Standin::live() finds no stored live. Created lives and the seeded
// earlier ones are instead kept in the shared "lives" array, which "live/create" extends and
// "live/mycreate" and the upcoming group read. registerCatalogRoutes() must run after the demo
// data is loaded, since it appends to that array.
constexpr int kDepartments = 6;
// Must stay at 1000 or less: ids leave room for 1000 lives per department, and more would run into
// the next one's.
constexpr int kLivesPerDepartment = 100;
constexpr int kOnAir = 5; // the first lives of a department are on air,
// With these numbers, indexes 0 to 4 are on air, 5 to 19 upcoming and 20 to 99 ended.
constexpr int kUpcoming = 15; // the next ones upcoming, the rest ended (the history group)
constexpr int kGroupPage = 10; // rows per group page
constexpr int kSpeakersPerGroup = 12;

// Live 7 of department 2 is 21000 + 2000 + 7 = 23007, and the highest id is 26099. The seeded
// lives (from 30001) and the created ones (from 90001) lie above this range.
constexpr int kFirstCatalogId = 21000; // live i of department d: 21000 + d * 1000 + i

// The order matters: a title's position gives the department's id, so inserting one in the middle
// renumbers those after it.
const char *const kDepartmentTitles[kDepartments] = {"心内科", "内分泌科", "神经内科", "呼吸科", "肿瘤科", "儿科"};
const char *const kKinds[] = {"0", "1", "2", "4", "2", "5"}; // "5": a kind the client has no tag for
const QString kCatalogRecording = QStringLiteral("catalog/recording.mp4");

// Counters shared by the "live/create" and "uploadimg" handlers. They belong to one registration,
// so a new Standin starts counting afresh.
struct CatalogState {
    int nextLiveId = 90001;
    int nextCover = 1;
};

// Ids count from 1 and indexes from 0; departmentIndex() is the way back.
QString departmentId(int d)
{
    return QString::number(d + 1);
}

// Lives start six hours apart around a fixed moment: index 5 falls on it, index 0 lies 30 hours
// before and index 19 84 hours after. The status comes from the index, not from these times or the
// clock, so the catalog is the same on any day.
QDateTime catalogStart(int i)
{
    return QDateTime(QDate(2026, 12, 17), QTime(9, 0)).addSecs(qint64(i - kOnAir) * 3600 * 6);
}

// The kind of live `i` of a department. Not over: interactive, which any member can join (a quiz opens for its hosts
// only, and these lives have none). Over: any kind but a quiz, which has no recording; "5" is a kind the client has
// no tag for.
QString catalogKind(int i)
{
    static const char *const ended[] = {"0", "1", "2", "5"};
    // Ended lives cycle through the four kinds by index: 20 gives "0", 21 "1", 22 "2", 23 "5", and
    // 24 "0" again.
    return i < kOnAir + kUpcoming ? QStringLiteral("2") : QLatin1String(ended[i % 4]);
}

// The generated live `i` of department `d`, as the catalog lists it.
QJsonObject catalogLive(int d, int i)
{
    // generatedLive() undoes this sum, so both must change together. The indexes are not checked
    // here; callers keep them in range.
    const int id = kFirstCatalogId + d * 1000 + i;
    // "2" is on air, "1" upcoming and "3" ended: index 4 gives "2", 5 and 19 give "1", 20 gives
    // "3".
    const QString status = i < kOnAir               ? QStringLiteral("2")
                           : i < kOnAir + kUpcoming ? QStringLiteral("1")
                                                    : QStringLiteral("3");
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("live_id"), QString::number(id)},
            {QStringLiteral("title"),
             QStringLiteral("%1 专题讲座 %2").arg(QString::fromUtf8(kDepartmentTitles[d])).arg(i + 1)},
            {QStringLiteral("start_time"), catalogStart(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("img_thumb"), QStringLiteral("catalog/%1.jpg").arg(id % 7)},
            {QStringLiteral("pushlivetype"), catalogKind(i)},
            {QStringLiteral("live_status"), status},
            {QStringLiteral("access_type"), QStringLiteral("1")}};
}

// The whole live behind a generated id (as the demo data keeps lives), or nothing for any other id.
std::optional<QJsonObject> generatedLive(const QString &text)
{
    bool ok = false;
    const int id = text.toInt(&ok);
    const int d = (id - kFirstCatalogId) / 1000;
    const int i = (id - kFirstCatalogId) % 1000;
    // The lower bound needs its own check, because division rounds toward zero: 20999 would
    // otherwise count as department 0. An id like 21150 fails on its index 150, and comparing the
    // text refuses other spellings of a valid number, such as "021005".
    if (!ok || id < kFirstCatalogId || d >= kDepartments || i >= kLivesPerDepartment || text != QString::number(id))
        return std::nullopt;
    // Starts from the catalog's own row, so list and detail can't disagree on title, status or
    // times.
    QJsonObject live = catalogLive(d, i);
    // The same offset is used for the seeded and the created lives, so distinct live ids give
    // distinct rooms.
    live.insert(QStringLiteral("room_id"), 800000 + id);
    live.insert(QStringLiteral("end_time"),
                catalogStart(i).addSecs(2 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    live.insert(QStringLiteral("channels"), QStringLiteral("4"));
    live.insert(QStringLiteral("is_show_gift"), QStringLiteral("1"));
    live.insert(QStringLiteral("topic_id"), QStringLiteral("7%1").arg(id));
    live.insert(QStringLiteral("setupview"), QJsonObject{{QStringLiteral("is_trtc"), 1},
                                                         {QStringLiteral("is_show_comment"), QStringLiteral("1")},
                                                         {QStringLiteral("is_show_reward"), QStringLiteral("1")},
                                                         {QStringLiteral("is_show_online_list"), QStringLiteral("1")},
                                                         {QStringLiteral("layout_mode"), QStringLiteral("1")}});
    // An ended live points to the one clip that registerCatalogRoutes() stores on the CDN; the
    // others get no "record_file".
    if (live.value(QStringLiteral("live_status")).toString() == QLatin1String("3"))
        live.insert(QStringLiteral("record_file"), kCatalogRecording);
    return live;
}

QJsonObject group(int d, int g)
{
    static const char *const titles[] = {"精选推荐", "正在直播", "即将开始", "历史直播"};
    static const char *const buttons[] = {"", "更多", "更多", "查看全部"};
    // Group 3 of department 2 gets (2 + 1) * 10 + 3 + 1 = 34. "morevideo" reverses this sum, and
    // it stays unique while a department has fewer than ten groups.
    return {{QStringLiteral("id"), QString::number((d + 1) * 10 + g + 1)},
            {QStringLiteral("title"), QString::fromUtf8(titles[g])},
            {QStringLiteral("icon"), QString()},
            {QStringLiteral("right_button_title"), QString::fromUtf8(buttons[g])},
            {QStringLiteral("type"), QString::number(g + 1)}};
}

QJsonObject row(const char *layout, const QJsonObject &g, const QJsonArray &entries)
{
    return {{QStringLiteral("layout_type"), QLatin1String(layout)},
            {QStringLiteral("group"), g},
            {QStringLiteral("data"), entries}};
}

// The created lives of a department that are not over: shown in its upcoming group.
QJsonArray createdFor(Standin &standin, const QString &department)
{
    QJsonArray out;
    for (const QJsonValue &live : standin.lives()) {
        // A creator written as text marks a live as created by a user; other demo lives are left
        // out.
        if (!live[QStringLiteral("creator")].isString())
            continue;
        // Splitting before comparing keeps department "1" from matching inside "11"; "1,3" puts
        // the live into both departments.
        const QStringList ids = idText(live[QStringLiteral("disease_ids")]).split(QLatin1Char(','));
        if (ids.contains(department) && idText(live[QStringLiteral("live_status")]) != QLatin1String("3")) {
            QJsonObject entry = live.toObject();
            // Catalog rows carry "live_id" beside "id", so it is added here, to a copy; the stored
            // live stays unchanged.
            entry.insert(QStringLiteral("live_id"), idText(live[QStringLiteral("id")]));
            out.append(entry);
        }
    }
    return out;
}

// Every live of one group of a department, in order.
QJsonArray groupLives(Standin &standin, int d, int g)
{
    QJsonArray lives;
    // The generated part of a group is the index range from first up to, but not including, last.
    int first = 0;
    int last = 0;
    switch (g) {
    // The featured group repeats the first three lives on air, which the next group lists again.
    case 0:
        first = 0;
        last = 3;
        break;
    case 1:
        first = 0;
        last = kOnAir;
        break;
    case 2:
        // Created lives come before the generated ones, so a new live shows at the top of the
        // group and moves the others down across the pages.
        lives = createdFor(standin, departmentId(d));
        first = kOnAir;
        last = kOnAir + kUpcoming;
        break;
    default:
        first = kOnAir + kUpcoming;
        last = kLivesPerDepartment;
        break;
    }
    for (int i = first; i < last; ++i)
        lives.append(catalogLive(d, i));
    return lives;
}

int departmentIndex(const QString &id)
{
    // Returns -1 for an unknown id or one that is no number, so callers must check before using it
    // as an index: "3" gives 2, "0" and "7" give -1.
    bool ok = false;
    const int d = id.toInt(&ok) - 1;
    return ok && d >= 0 && d < kDepartments ? d : -1;
}

QJsonArray catalogRows(Standin &standin, int d)
{
    // The featured group is one row holding all its lives; the other groups open with a title row
    // that has no entries. With the present constants this makes 27 rows: 1 featured, 1 + 3 on
    // air, and 1 + 10 for each of the last two groups.
    QJsonArray rows;
    rows.append(row("LayoutImgList", group(d, 0), groupLives(standin, d, 0)));
    // On air: two to a row; an odd last one alone.
    rows.append(row("LayoutTitle", group(d, 1), {}));
    const QJsonArray onAir = groupLives(standin, d, 1);
    // Five lives on air give rows of two, two and one.
    for (qsizetype i = 0; i < onAir.size(); i += 2) {
        QJsonArray pair{onAir.at(i)};
        if (i + 1 < onAir.size())
            pair.append(onAir.at(i + 1));
        rows.append(row("LayoutColTwo", group(d, 1), pair));
    }
    for (int g : {2, 3}) {
        rows.append(row("LayoutTitle", group(d, g), {}));
        const QJsonArray lives = groupLives(standin, d, g);
        // Shows the same ten lives as page 1 of "morevideo", so a client goes on with page 2.
        for (qsizetype i = 0; i < lives.size() && i < kGroupPage; ++i)
            rows.append(row("LayoutColOne", group(d, g), {lives.at(i)}));
    }
    return rows;
}

QJsonArray speakers(const QString &type)
{
    // Needs exactly kSpeakersPerGroup names, as the loop below indexes it by that count.
    static const char *const names[] = {"张", "王", "李", "赵", "Dr. Li", "dr. chen",
                                        "陈", "刘", "杨", "黄", "周",     "吴"};
    QJsonArray people;
    const int t = type.toInt();
    for (int i = 0; i < kSpeakersPerGroup; ++i) {
        // Every group lists the first person of the next group too, so a pick can show in two groups.
        const int uasid = 40000 + t * 100 + i;
        people.append(QJsonObject{
            {QStringLiteral("uasid"), QString::number(uasid)},
            {QStringLiteral("nickname"), QStringLiteral("%1%2").arg(QString::fromUtf8(names[i])).arg(uasid)},
            {QStringLiteral("avatar"), QStringLiteral("avatars/%1.png").arg(uasid)}});
    }
    // For type 1 the list runs from 40100 to 40111 and ends with 40200, the first person of type
    // 2. The two entries differ in nickname and avatar, so "uasid" is what identifies the person.
    people.append(QJsonObject{{QStringLiteral("uasid"), QString::number(40000 + (t + 1) * 100)},
                              {QStringLiteral("nickname"), QStringLiteral("共同专家%1").arg(40000 + (t + 1) * 100)},
                              {QStringLiteral("avatar"), QString()}});
    return people;
}

QJsonObject companySettings()
{
    // The menu's types are the ones "userrelations" accepts, so a new entry here needs the range
    // check there widened.
    const QJsonArray menu{
        QJsonObject{{QStringLiteral("title"), QStringLiteral("院内专家")}, {QStringLiteral("type"), 1}},
        QJsonObject{{QStringLiteral("title"), QStringLiteral("外部专家")}, {QStringLiteral("type"), 2}},
        QJsonObject{{QStringLiteral("title"), QStringLiteral("合作医生")}, {QStringLiteral("type"), 3}}};
    // "visible" comes as a number in one entry and as text in the others, so a reader has to take
    // both.
    return {{QStringLiteral("speak"),
             QJsonObject{{QStringLiteral("visible"), QStringLiteral("1")}, {QStringLiteral("menu"), menu}}},
            {QStringLiteral("disease"), QJsonObject{{QStringLiteral("visible"), 1}}},
            {QStringLiteral("zhubo"), QJsonObject{{QStringLiteral("visible"), QStringLiteral("0")}}},
            {QStringLiteral("zhuchiren"), QJsonObject{{QStringLiteral("visible"), QStringLiteral("0")}}}};
}

// The text values of every "thumb[]" field of a multipart body, in order.
QStringList thumbFields(const QByteArray &body)
{
    QStringList values;
    const QByteArray marker = "name=\"thumb[]\"";
    for (qsizetype at = body.indexOf(marker); at >= 0; at = body.indexOf(marker, at + marker.size())) {
        // The value starts after the blank line that ends the part's headers and runs to the next
        // line break: a part holding "320,180" gives that text. A part cut off before its end
        // stops the search, and the values found so far are kept.
        const qsizetype start = body.indexOf("\r\n\r\n", at);
        const qsizetype end = start < 0 ? -1 : body.indexOf("\r\n", start + 4);
        if (end < 0)
            break;
        values << QString::fromUtf8(body.mid(start + 4, end - start - 4));
    }
    return values;
}

} // namespace

QJsonArray catalogDepartments()
{
    QJsonArray departments;
    for (int d = 0; d < kDepartments; ++d)
        departments.append(QJsonObject{{QStringLiteral("id"), departmentId(d)},
                                       {QStringLiteral("title"), QString::fromUtf8(kDepartmentTitles[d])}});
    return departments;
}

void registerCatalogRoutes(Standin &standin)
{
    // Shared ownership, because the handlers that count with it run long after this function has
    // returned.
    auto state = std::make_shared<CatalogState>();
    HttpServer &http = standin.http();
    // From here on Standin::live() also answers for catalog ids that are stored nowhere.
    standin.setLiveGenerator(generatedLive);
    standin.putCdnFile(kCatalogRecording, recordingClip());

    // The host's earlier lives, all over: enough for three pages of "live/mycreate" type 2.
    QJsonArray lives = standin.lives();
    // Ids and start days rise together, so sorting by id puts the latest of these lives first.
    for (int i = 0; i < 23; ++i) {
        const int id = 30001 + i;
        lives.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("room_id"), 800000 + id},
            {QStringLiteral("title"), QStringLiteral("往期病例讨论 %1").arg(i + 1)},
            {QStringLiteral("live_status"), QStringLiteral("3")},
            {QStringLiteral("pushlivetype"), QLatin1String(kKinds[i % 6])},
            {QStringLiteral("access_type"), QStringLiteral("1")},
            {QStringLiteral("start_time"), QStringLiteral("2026-11-%1 19:00:00").arg(i + 1, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("img_thumb"), QStringLiteral("catalog/%1.jpg").arg(i % 7)},
            {QStringLiteral("creator"), QStringLiteral("10001")},
            {QStringLiteral("hosts"), QJsonArray{QStringLiteral("10001")}}});
    }
    // lives() returns a copy, so the longer list must be written back or the additions are lost.
    standin.data().insert(QStringLiteral("lives"), lives);

    // Every call here needs a logged-in caller of the company it names (when it names one).
    auto companyCaller = [&standin](const Request &r) -> std::optional<QString> {
        const auto userId = standin.caller(r);
        if (!userId)
            return std::nullopt;
        // Without "company_id" a valid token is enough. A wrong company gives the same empty
        // result as no login, so the routes answer 401 for both.
        if (r.has(QStringLiteral("company_id"))) {
            const auto user = standin.user(*userId);
            if (!user || idText(user->value(QStringLiteral("company_id"))) != r.param(QStringLiteral("company_id")))
                return std::nullopt;
        }
        return userId;
    };

    http.route(QStringLiteral("/api/v1/livevideo"), [&standin, companyCaller](const Request &r) {
        if (!companyCaller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const int d = departmentIndex(r.param(QStringLiteral("disease_id")));
        // An unknown department gets an empty list here, while "morevideo" answers with an error.
        return Standin::ok(d < 0 ? QJsonArray() : catalogRows(standin, d));
    });

    http.route(QStringLiteral("/api/v1/morevideo"), [&standin, companyCaller](const Request &r) {
        if (!companyCaller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const int d = departmentIndex(r.param(QStringLiteral("disease_id")));
        const int page = r.param(QStringLiteral("page")).toInt();
        // Takes the group back out of its id: with "disease_id" 3, "group_id" 34 gives 34 - 30 - 1
        // = 3. A group of another department falls outside 0 to 3 and is refused, as is a missing
        // page, which reads as 0.
        const int g = r.param(QStringLiteral("group_id")).toInt() - (d + 1) * 10 - 1;
        if (d < 0 || page < 1 || g < 0 || g > 3)
            return Standin::error(400, QStringLiteral("参数错误"));
        const QJsonArray lives = groupLives(standin, d, g);
        QJsonArray rows;
        if (page == 1)
            rows.append(row("LayoutTitle", group(d, g), {}));
        // Page 2 covers indexes 10 to 19, so a group of 15 gives five rows there, and a page past
        // the end is an empty success. The casts come before the multiplication to keep a huge
        // page number from overflowing int.
        for (qsizetype i = qsizetype(page - 1) * kGroupPage; i < lives.size() && i < qsizetype(page) * kGroupPage; ++i)
            rows.append(row("LayoutColOne", group(d, g), {lives.at(i)}));
        return Standin::ok(rows);
    });

    http.route(QStringLiteral("/api/v1/live/mycreate"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString type = r.param(QStringLiteral("type"));
        if (type != QLatin1String("1") && type != QLatin1String("2"))
            return Standin::error(400, QStringLiteral("type must be 1 or 2"));
        // A missing "last_id" reads as 0, which stands for the start of the list.
        const qint64 lastId = r.param(QStringLiteral("last_id")).toLongLong();
        // The caller sets the page size: a missing or unreadable count becomes 1, and more than 50
        // is cut to 50.
        const int count = qBound(1, r.param(QStringLiteral("count")).toInt(), 50);
        // Newest first: the ones after `last_id` have smaller ids. Type 1: not over; type 2: over.
        QList<QJsonObject> mine;
        for (const QJsonValue &live : standin.lives()) {
            if (idText(live[QStringLiteral("creator")]) != *userId)
                continue;
            const bool over = idText(live[QStringLiteral("live_status")]) == QLatin1String("3");
            const qint64 id = idText(live[QStringLiteral("id")]).toLongLong();
            // The id bound excludes "last_id" itself, so no live comes twice: 30014 continues with
            // 30013. Lives created meanwhile get higher ids and don't shift the later pages.
            if (over == (type == QLatin1String("2")) && (lastId == 0 || id < lastId))
                mine.append(live.toObject());
        }
        // Ids are compared as numbers, since as text "9" would sort above "10". Sorting has to
        // come before the cut to count, or the page could miss the newest lives.
        std::sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return idText(a.value(QStringLiteral("id"))).toLongLong()
                   > idText(b.value(QStringLiteral("id"))).toLongLong();
        });
        QJsonArray page;
        for (qsizetype i = 0; i < mine.size() && i < count; ++i) {
            QJsonObject entry = mine.at(i);
            entry.insert(QStringLiteral("live_id"), idText(entry.value(QStringLiteral("id"))));
            page.append(entry);
        }
        return Standin::ok(page);
    });

    http.route(QStringLiteral("/api/v1/companydisease"), [companyCaller](const Request &r) {
        if (!companyCaller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        return Standin::ok(catalogDepartments());
    });

    http.route(QStringLiteral("/api/v1/userrelations"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString type = r.param(QStringLiteral("type"));
        // A type that is no number reads as 0 and is refused here, so speakers() sees 1 to 3.
        if (type.toInt() < 1 || type.toInt() > 3)
            return Standin::error(400, QStringLiteral("type 无效"));
        return Standin::ok(speakers(type));
    });

    http.route(QStringLiteral("/api/v1/companyseeting"), [companyCaller](const Request &r) {
        if (!companyCaller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        return Standin::ok(companySettings());
    });

    http.route(QStringLiteral("/api/v1/live/create"), [&standin, state](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        // An empty value counts as missing, and the reply names the first one that fails.
        for (const char *key :
             {"title", "start_time", "end_time", "img", "img_thumb", "access_type", "pushlivetype", "jsdata"})
            if (r.param(QLatin1String(key)).isEmpty())
                return Standin::error(400, QStringLiteral("缺少%1").arg(QLatin1String(key)));
        const QString access = r.param(QStringLiteral("access_type"));
        if (access == QLatin1String("2") && r.param(QStringLiteral("zs_watch_password")).isEmpty())
            return Standin::error(400, QStringLiteral("请设置观看密码"));
        // The times are compared as text, which follows time order when both use the same
        // zero-padded form: "09:00" sorts before "10:00", but "9:00" after it. Equal times are
        // refused too.
        if (r.param(QStringLiteral("start_time")) >= r.param(QStringLiteral("end_time")))
            return Standin::error(400, QStringLiteral("结束时间必须大于开始时间"));
        // Taken after all checks, so a refused request uses up no id.
        const int id = state->nextLiveId++;
        // Status "1" and a creator in text form are what createdFor() looks for, and being in
        // "hosts" makes the creator an admin for isLiveAdmin().
        QJsonObject live{{QStringLiteral("id"), id},
                         {QStringLiteral("room_id"), 800000 + id},
                         {QStringLiteral("live_status"), QStringLiteral("1")},
                         {QStringLiteral("channels"), QStringLiteral("6")},
                         {QStringLiteral("creator"), *userId},
                         {QStringLiteral("hosts"), QJsonArray{*userId}},
                         {QStringLiteral("setupview"), QJsonObject{{QStringLiteral("is_trtc"), 1}}}};
        // Fields that were not sent stay absent instead of being stored as empty texts.
        for (const char *key :
             {"title", "start_time", "end_time", "img", "img_thumb", "img_small", "img_little", "access_type",
              "pushlivetype", "disease_ids", "speak_ids", "slide", "introduction", "zhubo_id", "zhuchiren_ids"})
            if (r.has(QLatin1String(key)))
                live.insert(QLatin1String(key), r.param(QLatin1String(key)));
        if (access == QLatin1String("2"))
            live.insert(QStringLiteral("password"), r.param(QStringLiteral("zs_watch_password")));
        // Empty parts are dropped, so "40100,,40101" gives two speakers and a missing field gives
        // an empty array. The text form stays in "speak_ids".
        live.insert(QStringLiteral("speakers"),
                    QJsonArray::fromStringList(
                        r.param(QStringLiteral("speak_ids")).split(QLatin1Char(','), Qt::SkipEmptyParts)));
        QJsonArray lives = standin.lives();
        lives.append(live);
        // Once written back, the live is found by lists and by Standin::live() on the next
        // request.
        standin.data().insert(QStringLiteral("lives"), lives);
        return Standin::ok(QJsonObject{{QStringLiteral("id"), id}});
    });

    http.route(QStringLiteral("/api/v1/uploadimg"), [&standin, state](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const FilePart *file = nullptr;
        // Without a break the last part named "img" is the one used. The pointer leads into the
        // request, so it must not be kept beyond this handler.
        for (const FilePart &part : r.files)
            if (part.name == QLatin1String("img"))
                file = &part;
        QImage image;
        // Decoding is the test for a usable picture, whatever type the upload claims to have.
        if (!file || !image.loadFromData(file->data))
            return Standin::error(400, QStringLiteral("图片无效"));
        const QStringList sizes = thumbFields(r.body);
        if (sizes.isEmpty())
            return Standin::error(400, QStringLiteral("缺少thumb"));
        // A folder per upload keeps a new cover from overwriting the files of an earlier one.
        const QString folder = QStringLiteral("covers/%1").arg(state->nextCover++);
        const QString original = folder + QStringLiteral("/original.jpg");
        standin.putCdnFile(original, file->data);
        QJsonObject thumbs;
        for (const QString &size : sizes) {
            const int w = size.section(QLatin1Char(','), 0, 0).toInt();
            const int h = size.section(QLatin1Char(','), 1, 1).toInt();
            // A size without a comma has height 0 and is refused. The upper limit bounds the
            // memory that one request can take for scaling.
            if (w <= 0 || h <= 0 || w > 2000 || h > 2000)
                return Standin::error(400, QStringLiteral("thumb 无效"));
            const QString path = folder + QStringLiteral("/%1x%2.jpg").arg(w).arg(h);
            // Scales until the picture covers the wanted size, then cuts from the top left:
            // 1600x900 for "300,300" becomes 533x300, and the left 300 columns are kept. The
            // proportions survive, but the right or bottom edge may be lost.
            standin.putCdnFile(
                path, encodedImage(
                          image.scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, w, h),
                          "JPG"));
            // Keyed by the size text as it was sent, so the client finds each thumbnail under its
            // own wording; a size sent twice gives one entry.
            thumbs.insert(size, path);
        }
        return Standin::ok(QJsonObject{{QStringLiteral("file"), original}, {QStringLiteral("thumb"), thumbs}});
    });
}

} // namespace standin
