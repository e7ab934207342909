// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The recording loader for each kind of recording (one file, a CDN folder with its document, an embedded document),
// its signing of video and page addresses, the page intervals, and its failures, against the stand-in's CDN.
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/session/VLMRecordingLoader.h"

#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <cfloat>
#include <memory>

namespace {

struct Answer {
    int calls = 0;
    bool ok = false;
    QList<VLMVideo2DModel> videos;
    std::optional<QList<VLMTimeLineModel>> timeline;

    VLMRecordingLoader::Callback callback()
    {
        return [this](bool o, const QList<VLMVideo2DModel> &v, const std::optional<QList<VLMTimeLineModel>> &t) {
            ++calls;
            ok = o;
            videos = v;
            timeline = t;
        };
    }
};

LiveDetailModel recording(const QJsonObject &record, const QString &id = QStringLiteral("531"))
{
    LiveDetailModel detail;
    detail.video._id = id;
    JsonModel::fill(detail.record_video_info, record);
    return detail;
}

// JSON written with single quotes.
QJsonObject document(QByteArray json)
{
    return QJsonDocument::fromJson(json.replace('\'', '"')).object();
}

} // namespace

class TstRecordings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(TestSupport::startStandin(m_standin)); }

    void init()
    {
        m_session.setCdnModel(CDNModel{m_standin.cdnUrl(), m_standin.cdnKey(), m_standin.cdnTime(), {}});
        m_live.setCurrentLiveID(QStringLiteral("531"));
        m_standin.http().clearRequests();
    }

    void recordedFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path") << "rec/a.mp4" << signedUrl(QStringLiteral("rec/a.mp4"));
        QTest::newRow("absolute") << "https://media.example.org/a.mp4"
                                  << "https://media.example.org/a.mp4";
    }

    void recordedFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        setRecording(
            recording({{QStringLiteral("record_file"), file}, {QStringLiteral("zip_url"), QStringLiteral("r.zip")}}));
        Answer answer;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, answer.callback());
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.ok);
        QCOMPARE(answer.videos.size(), 1);
        QCOMPARE(answer.videos.first().file, expected);
        QCOMPARE(answer.videos.first().star, QStringLiteral("0.0"));
        QVERIFY(answer.videos.first().end.isEmpty());
        QVERIFY(!answer.timeline);
        QVERIFY(m_standin.http().requests().isEmpty());
    }

    // Times in milliseconds (numbers or texts) become seconds; each page ends where the next begins, to the digit.
    void embeddedDocument()
    {
        const QJsonObject doc = document("{'medialist': {'video_2d': [{'file': 'intro.mp4', 'totaltime': '61.3'},"
                                         "                            {'file': 'https://v.example.org/b.mp4'}]},"
                                         " 'media': {'video_2d': 'ignored.mp4'},"
                                         " 'timeline': [{'time': 0, 'file': '1.png'}, {'time': '250', 'file': '3.png'},"
                                         "              {'time': 61300, 'file': 'http://img.example.org/x.png'}]}");
        setRecording(recording(
            {{QStringLiteral("unzip_url"), QStringLiteral("rec/live9")}, {QStringLiteral("lvb_record"), doc}}));
        Answer answer;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, answer.callback());
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.ok);
        QCOMPARE(answer.videos.size(), 2);
        QCOMPARE(answer.videos.at(0).file, signedUrl(QStringLiteral("rec/live9/intro.mp4")));
        QCOMPARE(answer.videos.at(0).totaltime, QStringLiteral("61.3"));
        QCOMPARE(answer.videos.at(1).file, QStringLiteral("https://v.example.org/b.mp4"));
        QVERIFY(answer.timeline);
        const QList<VLMTimeLineModel> &pages = *answer.timeline;
        QCOMPARE(pages.size(), 3);
        const QStringList times{"0.000000", "0.250000", "61.300000"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pages.at(i).time, times.at(i));
            QCOMPARE(pages.at(i).star, times.at(i));
            if (i < 2)
                QCOMPARE(pages.at(i).end, times.at(i + 1));
        }
        QCOMPARE(pages.at(2).end, QString::asprintf("%f", DBL_MAX));
        QCOMPARE(pages.at(2).end.toDouble(), DBL_MAX);
        QCOMPARE(pages.at(1).file, signedUrl(QStringLiteral("rec/live9/images/3.png")));
        QCOMPARE(pages.at(2).file, QStringLiteral("http://img.example.org/x.png"));
    }

    void documentVideos_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("medialist without video_2d decides")
            << QByteArray("{'medialist': {}, 'media': {'video_2d': 'a.mp4'}}") << QStringList();
        QTest::newRow("media alone") << QByteArray("{'media': {'video_2d': 'a.mp4'}}") << QStringList{"f/a.mp4"};
        QTest::newRow("neither") << QByteArray("{'timeline': []}") << QStringList();
    }

    void documentVideos()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, files);
        const QList<VLMVideo2DModel> videos =
            VLMRecordingLoader::getVideo2dArrWith(document(json), QStringLiteral("f"), m_session);
        QCOMPARE(videos.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i)
            QCOMPARE(videos.at(i).file, signedUrl(files.at(i)));
        QVERIFY(VLMRecordingLoader::getTimeLineArrWith(document(json), QStringLiteral("f"), m_session).isEmpty());
    }

    // A recording folder: "timeline.json" is fetched from the signed CDN address and read.
    void folder()
    {
        setRecording(recording({{QStringLiteral("zip_url"), QStringLiteral("records/531.zip")},
                                {QStringLiteral("unzip_url"), QStringLiteral("records/531")}}));
        Answer answer;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, answer.callback());
        QCOMPARE(answer.calls, 0);
        WAIT_COMPARE(answer.calls, 1);
        QVERIFY(answer.ok);
        QCOMPARE(answer.videos.size(), 2);
        QCOMPARE(answer.videos.at(1).file, signedUrl(QStringLiteral("records/531/part2.mp4")));
        QCOMPARE(answer.videos.at(1).totaltime, QStringLiteral("2"));
        QCOMPARE(answer.timeline->size(), 4);
        QCOMPARE(answer.timeline->at(1).end, QStringLiteral("2.500000"));
        QCOMPARE(answer.timeline->at(3).file, signedUrl(QStringLiteral("records/531/images/4.png")));
        const auto requests = m_standin.http().requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().path.endsWith(QLatin1String("/records/531/timeline.json")));
    }

    void folderFailures_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("cdnData");
        QTest::newRow("no document") << "records/none" << true;
        QTest::newRow("not JSON") << "records/broken" << true;
        QTest::newRow("no CDN data") << "records/531" << false;
    }

    void folderFailures()
    {
        QFETCH(QString, folder);
        QFETCH(bool, cdnData);
        m_standin.putCdnFile(QStringLiteral("records/broken/timeline.json"), "<html>");
        if (!cdnData)
            m_session.setCdnModel(CDNModel{});
        setRecording(
            recording({{QStringLiteral("zip_url"), QStringLiteral("x.zip")}, {QStringLiteral("unzip_url"), folder}}));
        Answer answer;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, answer.callback());
        QCOMPARE(answer.calls, 0);
        WAIT_COMPARE(answer.calls, 1);
        QVERIFY(!answer.ok);
        QVERIFY(answer.videos.isEmpty());
        QVERIFY(!answer.timeline);
    }

    // The fetch belongs to its owner and to the live it was made for.
    void droppedFetch()
    {
        setRecording(recording({{QStringLiteral("zip_url"), QStringLiteral("records/531.zip")},
                                {QStringLiteral("unzip_url"), QStringLiteral("records/531")}}));
        Answer ownerGone;
        auto *owner = new QObject;
        VLMRecordingLoader::getVideoArrWithCallback(owner, m_session, m_live, ownerGone.callback());
        delete owner;

        Answer otherLive;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, otherLive.callback());
        m_live.setCurrentLiveID(QStringLiteral("501"));

        Answer control;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, control.callback());
        WAIT_COMPARE(control.calls, 1);
        TestSupport::quietWindow(100);
        QCOMPARE(ownerGone.calls, 0);
        QCOMPARE(otherLive.calls, 0);
    }

    // A fetch dropped with its owner while the CDN still holds it gives back its connection. The fetches share the
    // API client's connections, six to a host: were the dropped ones to keep theirs, from the seventh on nothing
    // would leave the client any more.
    void droppedFetchFreesItsConnection()
    {
        setRecording(recording({{QStringLiteral("zip_url"), QStringLiteral("records/531.zip")},
                                {QStringLiteral("unzip_url"), QStringLiteral("records/531")}}));
        Answer first;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, first.callback());
        WAIT_COMPARE(first.calls, 1);
        const QString path = m_standin.http().requests().constLast().path;
        constexpr int kHeld = 8;
        m_standin.http().addFault(path, standin::Fault{standin::Fault::Stall, 0, {}, {}, 0, kHeld});
        Answer dropped;
        for (int i = 1; i <= kHeld; ++i) {
            auto *owner = new QObject;
            VLMRecordingLoader::getVideoArrWithCallback(owner, m_session, m_live, dropped.callback());
            WAIT_COMPARE(m_standin.http().requestsFor(path).size(), i + 1);
            delete owner;
        }
        Answer after;
        VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, after.callback());
        WAIT_COMPARE(after.calls, 1);
        QVERIFY(after.ok);
        QCOMPARE(dropped.calls, 0);
    }

    // Every recorded live of the demo data, whatever kind of recording it has, gives videos that the CDN serves as
    // a real clip (an MP4 file), so no replay the demo lists opens an empty viewer.
    void everyDemoReplayPlays()
    {
        QNetworkAccessManager network;
        QStringList replays;
        for (const QJsonValue &value : m_standin.lives()) {
            const QJsonObject live = value.toObject();
            QJsonObject record;
            for (const char *key : {"record_file", "zip_url", "unzip_url", "lvb_record"})
                if (live.contains(QLatin1String(key)))
                    record.insert(QLatin1String(key), live.value(QLatin1String(key)));
            if (standin::idText(live.value(QStringLiteral("live_status"))) != QLatin1String("3") || record.isEmpty())
                continue; // not a recorded live
            const QString id = standin::idText(live.value(QStringLiteral("id")));
            replays << id;
            m_live.setCurrentLiveID(id);
            setRecording(recording(record, id));
            Answer answer;
            VLMRecordingLoader::getVideoArrWithCallback(this, m_session, m_live, answer.callback());
            WAIT_COMPARE(answer.calls, 1);
            QVERIFY2(answer.ok && !answer.videos.isEmpty(), qPrintable(id));
            for (const VLMVideo2DModel &video : answer.videos) {
                std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(video.file))));
                WAIT_VERIFY(reply->isFinished());
                const QByteArray clip = reply->readAll();
                QVERIFY2(reply->error() == QNetworkReply::NoError, qPrintable(id + QLatin1Char(' ') + video.file));
                QVERIFY2(clip.mid(4, 4) == "ftyp", qPrintable(id + QLatin1Char(' ') + video.file));
            }
        }
        for (const char *id : {"505", "506", "531", "532"})
            QVERIFY2(replays.contains(QLatin1String(id)), id);
    }

private:
    QString signedUrl(const QString &path)
    {
        m_session.setCdnModel(CDNModel{m_standin.cdnUrl(), m_standin.cdnKey(), m_standin.cdnTime(), {}});
        return m_session.getCDNURLWithURL(path);
    }

    void setRecording(LiveDetailModel detail) { m_live.setLiveInfo(std::move(detail), std::nullopt); }

    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstRecordings)
#include "tst_recordings.moc"
