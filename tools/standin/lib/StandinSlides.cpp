// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Decks, materials and the file library. The data (tools/standin/data/slides.json) is kept in the demo data under
// "slides": "decks" per live (each deck with its page count and the videos of its pages), the library's departments
// and entries, and the library files each live already has ("checked"). Page images and thumbnails are drawn as
// PNGs and served by the CDN under "decks/<deck id>/<n>.png" and "decks/<deck id>/s<n>.png", page videos as MP4.
//
// Uploads: a PDF is really converted (pages rasterised with pdftoppm), an image is a one-page deck at once; other
// files end in a conversion error. "/desktop/v1/fileprintcheck" walks a conversion through "queuing" (while the
// converter runs), "printing" k of n, "finishing" and "finished".
#include "Standin.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace standin {

namespace {

const QString kSlides = QStringLiteral("slides");

// Copies the "slides" object out of the demo data into the caller's scratch and returns a
// reference to that copy, so edits stay private until store() is called. A missing or non-object
// value gives an empty object.
QJsonObject &slides(Standin &standin, QJsonObject &scratch)
{
    scratch = standin.data().value(kSlides).toObject();
    return scratch;
}

// The whole "slides" value is replaced, not merged. A state loaded before another helper stored
// its own change would undo that change, so load, edit and store without calling such helpers in
// between.
void store(Standin &standin, const QJsonObject &state)
{
    standin.data().insert(kSlides, state);
}

// A page drawn in code: a coloured band with the page number and the deck's name.
QImage drawnPage(int n, const QString &title)
{
    // The 16:9 size makes the thumbnail 160 by 90, since putPage() scales to a width of 160 and
    // keeps the proportions.
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    // The hue steps by 47 degrees per page and wraps at 360, so neighbouring pages differ clearly:
    // page 1 gets 47, page 7 gets 329 and page 8 gets 376 % 360 = 16.
    p.fillRect(0, 0, 1280, 120, QColor::fromHsv((n * 47) % 360, 120, 200));
    // One block per page number; the texts only where fonts can be had (a GUI application).
    for (int i = 0; i < n; ++i)
        p.fillRect(40 + i * 50, 600, 40, 40, QColor(0, 148, 140));
    // With a plain core application, or no application object at all, the cast gives null and the
    // page keeps only its band and blocks. The block count still tells which page it is.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return image;
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPixelSize(64);
    p.setFont(font);
    p.drawText(QRect(0, 200, 1280, 200), Qt::AlignCenter, QStringLiteral("第%1页").arg(n));
    font.setPixelSize(36);
    p.setFont(font);
    p.drawText(QRect(0, 420, 1280, 100), Qt::AlignCenter, title);
    return image;
}

// Storing and listing both build their paths here, so they cannot drift apart. Deck 8001, page 3
// gives "decks/8001/3.png" for the page and "decks/8001/s3.png" for its thumbnail.
QString pagePath(const QString &deckId, int n, bool thumbnail = false)
{
    return QStringLiteral("decks/%1/%2%3.png").arg(deckId, thumbnail ? QStringLiteral("s") : QString()).arg(n);
}

// Page and thumbnail are put together, because pagesOf() lists both paths for each page without
// checking that the images exist.
void putPage(Standin &standin, const QString &deckId, int n, const QImage &image)
{
    standin.putCdnFile(pagePath(deckId, n), encodedImage(image, "PNG"));
    standin.putCdnFile(pagePath(deckId, n, true),
                       encodedImage(image.scaledToWidth(160, Qt::SmoothTransformation), "PNG"));
}

// Serves the seeded decks and the decks made from library files; uploaded decks get their pages
// from putPage() directly. A deck without a page count draws nothing.
void putDrawnPages(Standin &standin, const QJsonObject &deck)
{
    const QString id = idText(deck.value(QStringLiteral("id")));
    const int pages = deck.value(QStringLiteral("pages")).toInt();
    for (int n = 1; n <= pages; ++n)
        putPage(standin, id, n, drawnPage(n, deck.value(QStringLiteral("name")).toString()));
    QFile video(QStringLiteral(":/standin/page.mp4"));
    // The same clip is served under each video path of the deck. If the resource cannot be opened,
    // those paths get empty content instead of being left out.
    const QByteArray clip = video.open(QIODevice::ReadOnly) ? video.readAll() : QByteArray();
    const QJsonObject videos = deck.value(QStringLiteral("videos")).toObject();
    for (const QJsonValue &list : videos)
        for (const QJsonValue &path : list.toArray())
            standin.putCdnFile(path.toString(), clip);
}

// The live id at the end of a path such as "/api/v1/filelist/501".
QString liveFromPath(const Request &r, const QString &prefix)
{
    // The prefix must be the one the route was registered with, since its length alone decides
    // where the id begins. A path that ends at the prefix gives an empty id, which liveExists()
    // refuses.
    return QUrl::fromPercentEncoding(r.path.mid(prefix.size()).toUtf8());
}

bool liveExists(Standin &standin, const QString &liveId)
{
    return !liveId.isEmpty() && standin.live(liveId).has_value();
}

// The deck's record as the materials list gives it.
QJsonObject deckEntry(QJsonObject deck)
{
    deck.remove(QStringLiteral("pages"));
    deck.remove(QStringLiteral("videos"));
    return deck;
}

// Builds the page records from the deck's page count alone. A deck still being converted has a
// count of 0 and therefore gives an empty list.
QJsonArray pagesOf(const QJsonObject &deck)
{
    const QString id = idText(deck.value(QStringLiteral("id")));
    // Videos are keyed by the page number as text, so page 3 looks up "3"; a page without an entry
    // gets an empty "page_media" array.
    const QJsonObject videos = deck.value(QStringLiteral("videos")).toObject();
    QJsonArray list;
    const int count = deck.value(QStringLiteral("pages")).toInt();
    for (int n = 1; n <= count; ++n) {
        // The page id is the deck id times 100 plus the page number: page 3 of deck 8001 becomes
        // 800103. Ids of neighbouring decks stay apart up to 100 pages per deck.
        list.append(QJsonObject{{QStringLiteral("id"), id.toLongLong() * 100 + n},
                                {QStringLiteral("name"), QStringLiteral("第%1页").arg(n)},
                                {QStringLiteral("type"), QStringLiteral("png")},
                                {QStringLiteral("originpath"), pagePath(id, n)},
                                {QStringLiteral("mediumpath"), pagePath(id, n)},
                                {QStringLiteral("smallpath"), pagePath(id, n, true)},
                                {QStringLiteral("filetype"), QStringLiteral("png")},
                                {QStringLiteral("pid"), id},
                                {QStringLiteral("status"), QStringLiteral("1")},
                                {QStringLiteral("release"), QStringLiteral("1")},
                                {QStringLiteral("page_media"), videos.value(QString::number(n)).toArray()}});
    }
    return list;
}

// Changes the deck with the id in the live's list; false when there is none.
template <class Change> bool changeDeck(Standin &standin, const QString &liveId, const QString &deckId, Change change)
{
    // The callback edits the deck in place and returns true to keep it or false to remove it. It
    // must not store slide data itself, because the state loaded here is written back afterwards
    // and would overwrite that.
    QJsonObject state;
    slides(standin, state);
    QJsonObject decks = state.value(QStringLiteral("decks")).toObject();
    QJsonArray list = decks.value(liveId).toArray();
    bool found = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject deck = list.at(i).toObject();
        if (idText(deck.value(QStringLiteral("id"))) != deckId)
            continue;
        found = true;
        if (!change(deck)) {
            // Removing shifts the later entries down by one, so the loop ends here instead of
            // going on with a stale index. Kept decks do not end it, so a repeated id would be
            // changed everywhere.
            list.removeAt(i);
            break;
        }
        list.replace(i, deck);
    }
    // Values taken out of JSON objects are copies, so the list has to go back into "decks",
    // "decks" into the state and the state into the demo data. This happens even when no deck
    // matched.
    decks.insert(liveId, list);
    state.insert(QStringLiteral("decks"), decks);
    store(standin, state);
    return found;
}

// Uploads and library attachments share this counter, so their deck ids do not collide. Without a
// stored "next_id" the first call returns 8001 and stores 8002. A caller holding an older state
// must reload it before storing, or the counter falls back.
qint64 nextId(Standin &standin)
{
    QJsonObject state;
    slides(standin, state);
    const qint64 id = state.value(QStringLiteral("next_id")).toInteger(8001);
    state.insert(QStringLiteral("next_id"), id + 1);
    store(standin, state);
    return id;
}

void addDeck(Standin &standin, const QString &liveId, const QJsonObject &deck)
{
    QJsonObject state;
    slides(standin, state);
    QJsonObject decks = state.value(QStringLiteral("decks")).toObject();
    QJsonArray list = decks.value(liveId).toArray();
    // The deck is appended as given, with no check for a repeated id; callers take a fresh one
    // from nextId(). A live without decks starts from an empty list.
    list.append(deck);
    decks.insert(liveId, list);
    state.insert(QStringLiteral("decks"), decks);
    store(standin, state);
}

// Conversion jobs, by the uploaded deck's id.
struct Job {
    // Kept because a progress request names only the deck and its hash, while changeDeck() needs
    // the live to find the record.
    QString liveId;
    // A poll has to present this same hash, otherwise the job is treated as not existing.
    QString sha1;
    // Set once all pages are on the CDN. Until then total is 0 too, so the two counters alone
    // could not tell a waiting job from a completed one.
    bool ready = false;
    // Non-empty text means the conversion failed; the next poll reports it and drops the job.
    QString error;
    int total = 0;
    // Moved forward by poll(), not by the converter: the pages are all there once ready is set,
    // and progress is then played out one request at a time.
    int current = 0;
    // Remembers that "finishing" has been answered once, so that the following poll can answer
    // "finished".
    bool finishing = false;
};

// The message is given twice, beside the code and inside "data" next to the "failed" status. The
// code 500 is part of the JSON body.
Reply failed(const QString &message)
{
    return Reply::json(
        QJsonObject{{QStringLiteral("code"), 500},
                    {QStringLiteral("error_msg"), message},
                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")},
                                                         {QStringLiteral("error_msg"), message}}}});
}

// Holds one job per uploaded deck, from start() until the poll that reports its end. The converter
// runs in the background and only fills in the job; the deck's stored record is changed by poll().
class Conversions : public QObject {
public:
    // The Standin becomes the QObject parent and so owns this object, which is why the route
    // handlers can keep a plain pointer to it.
    explicit Conversions(Standin &standin) : QObject(&standin), m_standin(standin) { }

    // Starts converting the file; the deck's pages appear when the converter has finished.
    void start(const QString &deckId, const QString &liveId, const QString &sha1, const QString &extension,
               const QByteArray &data)
    {
        Job &job = m_jobs[deckId];
        // Resets whatever an earlier conversion under the same deck id left behind, so that old
        // progress or an old error cannot show up again.
        job = Job();
        job.liveId = liveId;
        job.sha1 = sha1;
        // Other file types fail right here, but the upload itself still answers "queuing"; the
        // client learns of the error from its first poll.
        if (extension == QLatin1String("pdf"))
            rasterise(deckId, data);
        else
            job.error = QStringLiteral("文件转换失败：不支持的文件格式");
    }

    // Each call moves a ready job one step on and reports the new state, so the pace depends on
    // how often the client asks. Failure and completion are each reported once, since both erase
    // the job.
    Reply poll(const QString &deckId, const QString &sha1)
    {
        auto it = m_jobs.find(deckId);
        // An unknown deck, a wrong hash and a job already reported all get the same 404. Image
        // uploads end here too, as no job is started for them.
        if (it == m_jobs.end() || it->sha1 != sha1)
            return Standin::error(404, QStringLiteral("没有这个文件的转换"));
        Job &job = *it;
        // Tested before the progress, because a failed job never becomes ready and would otherwise
        // be reported as "queuing" forever.
        if (!job.error.isEmpty()) {
            // Copied first, since the job and its text are gone once the entry is erased.
            const QString message = job.error;
            changeDeck(m_standin, job.liveId, deckId, [](QJsonObject &deck) {
                deck.insert(QStringLiteral("print_status"), QStringLiteral("failed"));
                return true;
            });
            m_jobs.erase(it);
            return failed(message);
        }
        QJsonObject data{{QStringLiteral("current_page"), QString::number(job.current)},
                         {QStringLiteral("total_page"), QString::number(job.total)},
                         {QStringLiteral("error_msg"), QString()}};
        QString status;
        // Has to come before the comparison of the counters: while the converter runs both are 0,
        // and the job would otherwise go straight to "finishing".
        if (!job.ready) {
            status = QStringLiteral("queuing");
        } else if (job.current < job.total) {
            // Advances by a third of the pages, at least one, and never past the total. Ten pages
            // report 3, 6, 9 and 10; two pages report 1 and 2, because 2 / 3 is 0 and the minimum
            // applies.
            job.current = std::min(job.total, job.current + std::max(1, job.total / 3));
            data.insert(QStringLiteral("current_page"), QString::number(job.current));
            status = QStringLiteral("printing");
        } else if (!job.finishing) {
            job.finishing = true;
            status = QStringLiteral("finishing");
        } else {
            status = QStringLiteral("finished");
            // The deck's page count is written only now, so its page list stays empty until this
            // poll even though the images are already on the CDN. If the deck was deleted
            // meanwhile, changeDeck() finds nothing and the answer is still "finished".
            const int total = job.total;
            changeDeck(m_standin, job.liveId, deckId, [total](QJsonObject &deck) {
                deck.insert(QStringLiteral("print_status"), QStringLiteral("finished"));
                deck.insert(QStringLiteral("pages"), total);
                return true;
            });
            m_jobs.erase(it);
        }
        data.insert(QStringLiteral("status"), status);
        return Standin::ok(data);
    }

private:
    // Returns before the conversion is done. The outcome is left in the job, either by the early
    // error below or by the process's finished handler, and is picked up by poll().
    void rasterise(const QString &deckId, const QByteArray &data)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // Shared with the finished handler, which keeps the directory alive while the converter
        // reads and writes in it. A plain local would delete the files on return from this
        // function.
        auto dir = std::make_shared<QTemporaryDir>();
        QFile source(dir->filePath(QStringLiteral("source.pdf")));
        // A missing converter, an unusable temporary directory and a failed or short write all end
        // in the same error, before any process is created.
        if (tool.isEmpty() || !dir->isValid() || !source.open(QIODevice::WriteOnly)
            || source.write(data) != data.size()) {
            m_jobs[deckId].error = QStringLiteral("文件转换失败：没有PDF转换程序");
            return;
        }
        // Closing flushes the buffered data, so the converter sees the complete PDF when it opens
        // the file by name.
        source.close();
        auto *process = new QProcess(this);
        process->setProgram(tool);
        // Pages are rendered at 48 dots per inch, so a page 10 inches wide becomes 480 pixels
        // wide. The last argument is a name prefix: the output files are "page-" plus a number and
        // ".png".
        process->setArguments({QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("48"), source.fileName(),
                               dir->filePath(QStringLiteral("page"))});
        connect(process, &QProcess::finished, this, [this, process, dir, deckId](int code, QProcess::ExitStatus exit) {
            // The process is still emitting its signal here, so it may only be deleted later, from
            // the event loop.
            process->deleteLater();
            // Looked up again by id rather than captured as a reference, since the table may have
            // moved or dropped entries while the converter ran.
            auto it = m_jobs.find(deckId);
            if (it == m_jobs.end())
                return;
            QStringList files = QDir(dir->path()).entryList({QStringLiteral("page-*.png")}, QDir::Files);
            // pdftoppm pads the page numbers to the same width, so the names sort in page order.
            files.sort();
            // An exit code of 0 without any page file counts as a failure as well; otherwise the
            // deck would finish with no pages.
            if (code != 0 || exit != QProcess::NormalExit || files.isEmpty()) {
                it->error = QStringLiteral("文件转换失败：PDF无法读取");
                return;
            }
            for (int n = 1; n <= files.size(); ++n)
                putPage(m_standin, deckId, n, QImage(dir->filePath(files.at(n - 1))));
            // Set after the pages have been put, so progress is reported only for pages that can
            // already be fetched.
            it->ready = true;
            it->total = static_cast<int>(files.size());
        });
        process->start();
    }

    Standin &m_standin;
    QHash<QString, Job> m_jobs;
};

QJsonArray library(Standin &standin)
{
    QJsonObject state;
    return slides(standin, state).value(QStringLiteral("library")).toArray();
}

// Returns the ids as text, so they can be compared directly with the ids split from a request. A
// live without an entry gives an empty list.
QStringList checkedIds(Standin &standin, const QString &liveId)
{
    QJsonObject state;
    QStringList ids;
    for (const QJsonValue &id :
         slides(standin, state).value(QStringLiteral("checked")).toObject().value(liveId).toArray())
        ids.append(idText(id));
    return ids;
}

} // namespace

void registerSlideRoutes(Standin &standin)
{
    // Runs before the drawing below, which reads the decks from the stored data. If the resource
    // cannot be opened, the demo data stays as it was.
    QFile file(QStringLiteral(":/standin/slides.json"));
    if (file.open(QIODevice::ReadOnly))
        store(standin, QJsonDocument::fromJson(file.readAll()).object());
    QJsonObject state;
    // Page images are not part of the seed data, so those of each seeded deck are drawn now and
    // can be fetched from the start.
    for (const QJsonValue &list : slides(standin, state).value(QStringLiteral("decks")).toObject())
        for (const QJsonValue &deck : list.toArray())
            putDrawnPages(standin, deck.toObject());
    auto *conversions = new Conversions(standin);
    HttpServer &http = standin.http();

    // The released deck's pages.
    http.route(QStringLiteral("/api/v1/filelist/"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = liveFromPath(r, QStringLiteral("/api/v1/filelist/"));
        if (!liveExists(standin, liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        QJsonObject s;
        // Stays empty when no deck is released, which is answered as a success. Should several
        // decks be marked, the last one's pages win.
        QJsonArray list;
        for (const QJsonValue &deck :
             slides(standin, s).value(QStringLiteral("decks")).toObject().value(liveId).toArray())
            if (deck[QStringLiteral("release")].toString() == QLatin1String("1"))
                list = pagesOf(deck.toObject());
        return Standin::ok(QJsonObject{{QStringLiteral("list"), list}});
    });
    // The live's decks.
    http.route(QStringLiteral("/api/v1/filedirlist/"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = liveFromPath(r, QStringLiteral("/api/v1/filedirlist/"));
        if (!liveExists(standin, liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        QJsonObject s;
        QJsonArray list;
        for (const QJsonValue &deck :
             slides(standin, s).value(QStringLiteral("decks")).toObject().value(liveId).toArray())
            list.append(deckEntry(deck.toObject()));
        return Standin::ok(list);
    });
    http.route(QStringLiteral("/api/v1/filerelease/"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = liveFromPath(r, QStringLiteral("/api/v1/filerelease/"));
        const QString deckId = r.param(QStringLiteral("fileid"));
        QJsonObject s;
        const QJsonArray decks = slides(standin, s).value(QStringLiteral("decks")).toObject().value(liveId).toArray();
        // Checked before anything is changed, so an unknown deck leaves the current release alone.
        // An unknown live has no decks and fails here too.
        if (std::none_of(decks.begin(), decks.end(),
                         [&](const QJsonValue &d) { return idText(d[QStringLiteral("id")]) == deckId; }))
            return Standin::error(404, QStringLiteral("资料不存在"));
        // Walks a copy of the list while changeDeck() loads and stores the real one. Releasing
        // 8002 while 8001 is out sets 8001 to "0" and 8002 to "1", so at most one deck stays
        // released.
        for (const QJsonValue &deck : decks) {
            const QString id = idText(deck[QStringLiteral("id")]);
            changeDeck(standin, liveId, id, [&](QJsonObject &d) {
                d.insert(QStringLiteral("release"), id == deckId ? QStringLiteral("1") : QStringLiteral("0"));
                return true;
            });
        }
        return Standin::ok();
    });
    http.route(QStringLiteral("/desktop/v1/filedelete"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        // The callback's false makes changeDeck() drop the record. Only the record goes: images
        // already put on the CDN are not touched here.
        if (!changeDeck(standin, r.param(QStringLiteral("liveid")), r.param(QStringLiteral("fileid")),
                        [](QJsonObject &) { return false; }))
            return Standin::error(404, QStringLiteral("资料不存在"));
        return Standin::ok();
    });
    http.route(QStringLiteral("/desktop/v1/uploadfile"), [&standin, conversions](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("liveid"));
        if (!liveExists(standin, liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        const auto part = std::find_if(r.files.begin(), r.files.end(),
                                       [](const FilePart &f) { return f.name == QLatin1String("file"); });
        if (part == r.files.end() || part->data.isEmpty())
            return Standin::error(400, QStringLiteral("没有文件"));
        // Taken after all the checks, so a refused upload uses up no id.
        const QString id = QString::number(nextId(standin));
        const QString sha1 =
            QString::fromLatin1(QCryptographicHash::hash(part->data, QCryptographicHash::Sha1).toHex());
        // The text after the last dot, in lower case: "a.b.PDF" gives "pdf". A name without a dot
        // is returned whole and matches none of the known types.
        const QString extension = part->fileName.section(QLatin1Char('.'), -1).toLower();
        const QImage image = QImage::fromData(part->data);
        // Content and extension must both fit. A PNG named "x.txt", or a damaged file named
        // "x.png", goes to the converter instead and ends in its error for unsupported formats.
        const bool isImage = !image.isNull() && QStringList{"png", "jpg", "jpeg"}.contains(extension);
        if (isImage)
            putPage(standin, id, 1, image);
        const QString status = isImage ? QStringLiteral("finished") : QStringLiteral("queuing");
        // An image deck is complete with its single page; any other deck starts with 0 pages, and
        // poll() sets the count when it reports "finished".
        addDeck(standin, liveId,
                QJsonObject{{QStringLiteral("id"), id.toLongLong()},
                            {QStringLiteral("name"), part->fileName},
                            {QStringLiteral("type"), extension},
                            {QStringLiteral("size"), QString::number(part->data.size())},
                            {QStringLiteral("sha1val"), sha1},
                            {QStringLiteral("originpath"), QStringLiteral("decks/%1/source.%2").arg(id, extension)},
                            {QStringLiteral("release"), QStringLiteral("0")},
                            {QStringLiteral("is_print"), QStringLiteral("1")},
                            {QStringLiteral("print_status"), status},
                            {QStringLiteral("pages"), isImage ? 1 : 0}});
        if (!isImage)
            conversions->start(id, liveId, sha1, extension, part->data);
        return Standin::ok(QJsonObject{
            {QStringLiteral("print_status"), status}, {QStringLiteral("sha1val"), sha1}, {QStringLiteral("id"), id}});
    });
    http.route(QStringLiteral("/desktop/v1/fileprintcheck"), [&standin, conversions](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        return conversions->poll(r.param(QStringLiteral("pid")), r.param(QStringLiteral("sha1val")));
    });

    // ---- file library ----
    http.route(QStringLiteral("/api/v2/get/diseaselist"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        QJsonObject s;
        return Standin::ok(slides(standin, s).value(QStringLiteral("diseases")).toArray());
    });
    http.route(QStringLiteral("/api/v2/get/filelist"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString pid = r.param(QStringLiteral("pid"));
        QJsonArray list;
        for (const QJsonValue &entry : library(standin)) {
            if (idText(entry[QStringLiteral("pid")]) != pid)
                continue;
            // The filter applies as soon as the parameter is sent; without it, entries of any
            // "disease_id" under the parent are listed.
            if (r.has(QStringLiteral("disease_id"))
                && idText(entry[QStringLiteral("disease_id")]) != r.param(QStringLiteral("disease_id")))
                continue;
            // Works on a copy, so the stored entry keeps its page count, which attaching the file
            // needs later. The two print fields exist only in the answer.
            QJsonObject e = entry.toObject();
            e.remove(QStringLiteral("pages"));
            e.insert(QStringLiteral("is_print"), QStringLiteral("1"));
            e.insert(QStringLiteral("print_status"), QStringLiteral("finished"));
            list.append(e);
        }
        return Standin::ok(list);
    });
    http.route(QStringLiteral("/api/v2/checked/filelist"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        QJsonArray list;
        for (const QString &id : checkedIds(standin, r.param(QStringLiteral("liveid"))))
            list.append(QJsonObject{{QStringLiteral("id"), id.toLongLong()}});
        return Standin::ok(list);
    });
    // Attaches library files to the live: every id must be a library file the live does not have yet, named once.
    http.route(QStringLiteral("/api/v2/select/file"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("live_id"));
        if (!liveExists(standin, liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        // An empty parameter still gives one empty id, which is looked up like any other.
        const QStringList ids = r.param(QStringLiteral("filesystem_id")).split(QLatin1Char(','));
        QStringList checked = checkedIds(standin, liveId);
        // Collected first and attached only after the last id has passed, so one bad id leaves the
        // live unchanged.
        QList<QJsonObject> files;
        for (const QString &id : ids) {
            const QJsonArray all = library(standin);
            const auto entry = std::find_if(all.begin(), all.end(), [&](const QJsonValue &e) {
                return idText(e[QStringLiteral("id")]) == id
                       && e[QStringLiteral("filetype")].toString() == QLatin1String("2");
            });
            if (entry == all.end())
                return Standin::error(404, QStringLiteral("资料不存在"));
            if (checked.contains(id))
                return Standin::error(400, QStringLiteral("资料重复"));
            // Added at once, so that a repeat within the same request is caught too: "12,12"
            // accepts the first 12 and refuses the second.
            checked.append(id);
            files.append((*entry).toObject());
        }
        for (const QJsonObject &f : files) {
            // The attached deck gets its own id; the library id is kept only in the "checked"
            // list.
            const QString deckId = QString::number(nextId(standin));
            const QJsonObject deck{{QStringLiteral("id"), deckId.toLongLong()},
                                   {QStringLiteral("name"), f.value(QStringLiteral("name"))},
                                   {QStringLiteral("type"), QStringLiteral("pdf")},
                                   {QStringLiteral("release"), QStringLiteral("0")},
                                   {QStringLiteral("is_print"), QStringLiteral("1")},
                                   {QStringLiteral("print_status"), QStringLiteral("finished")},
                                   {QStringLiteral("pages"), f.value(QStringLiteral("pages")).toInt(1)}};
            putDrawnPages(standin, deck);
            addDeck(standin, liveId, deck);
        }
        // Loaded afresh, because nextId() and addDeck() have stored new states in the loop above.
        // Storing an older copy would lose the new decks and turn the id counter back.
        QJsonObject s;
        slides(standin, s);
        QJsonObject all = s.value(QStringLiteral("checked")).toObject();
        QJsonArray list;
        // Contains the live's earlier ids as well as the new ones, so replacing the stored list
        // loses nothing.
        for (const QString &id : checked)
            list.append(id.toLongLong());
        all.insert(liveId, list);
        s.insert(QStringLiteral("checked"), all);
        store(standin, s);
        return Standin::ok();
    });
}

} // namespace standin
