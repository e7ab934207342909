// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Remote images: which addresses the rule lets out at all, and against a hostile image server on 127.0.0.1: an image
// far too large (also when it is all in at once), one of too many pixels and one that never comes are all given up,
// and the label keeps its placeholder.
#include "TestWaits.h"
#include "core/ui/RemoteImage.h"

#include <QBuffer>
#include <QDataStream>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Answers every request with the given header block and then, if asked, streams filler for ever.
class HostileImageServer : public QObject {
public:
    HostileImageServer(QByteArray head, bool stream) : m_head(std::move(head)), m_stream(stream)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_socket = socket;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request's header block may come in pieces: answer once it is whole.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_answered)
                        return;
                    m_answered = true;
                    socket->write(m_head);
                    if (m_stream)
                        feed(socket);
                });
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                    if (m_stream && socket->bytesToWrite() < 65536)
                        feed(socket);
                });
                // A close seen in the middle of a write comes as a write error rather than a disconnect.
                connect(socket, &QTcpSocket::disconnected, this, [this] { closedByClient = true; });
                connect(socket, &QTcpSocket::errorOccurred, this, [this] { closedByClient = true; });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    [[nodiscard]] QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/cover.png").arg(m_server.serverPort());
    }

    bool closedByClient = false;

private:
    void feed(QTcpSocket *socket) { socket->write(QByteArray(256 * 1024, 'x')); }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_head;
    QByteArray m_request;
    bool m_stream;
    bool m_answered = false;
};

constexpr qint64 kTestMaxBytes = 1024 * 1024;

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    out.writeRawData(type.constData(), 4);
    out.writeRawData(data.constData(), int(data.size()));
    out << crc32(type + data);
    return chunk;
}

// The header of a PNG of the given size, with a token of pixel data: a reader knows its size before decoding any.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(16, '\0'))
           + pngChunk("IEND", QByteArray());
}

} // namespace

class TestRemoteImage : public QObject {
    Q_OBJECT
private:
    // Fetches `address` and waits for its answer: the reason given when no picture came, an empty text when one
    // did, nothing when no answer came within the time-out.
    std::optional<QString> refusal(const QString &address)
    {
        auto answer = std::make_shared<std::optional<QString>>();
        RemoteImage::fetchImage(address, this, [answer](const QImage &image, const QString &why) {
            *answer = image.isNull() ? why : QString();
        });
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, TestSupport::timeoutMs()))
            return std::nullopt;
        return *answer;
    }

private slots:
    void oversizedImageIsDropped_data()
    {
        QTest::addColumn<QByteArray>("head");
        const QByteArray big = QByteArray::number(kTestMaxBytes * 16);
        // Closed by the server's word too: on a busy machine the whole announced body may be in before the client
        // sees how large it is, and the connection would otherwise stay open for the next request.
        QTest::newRow("announced") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                                 "Content-Length: ")
                                          + big + "\r\n\r\n";
        QTest::newRow("unannounced") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
    }
    void oversizedImageIsDropped()
    {
        QFETCH(QByteArray, head);
        // A lower limit keeps the filler short; the rule is the same.
        RemoteImage::setMaxBytes(kTestMaxBytes);
        auto restore = qScopeGuard([] { RemoteImage::setMaxBytes(RemoteImage::kMaxImageBytes); });
        HostileImageServer server(head, true);
        QVERIFY(server.listen());
        QLabel label;
        label.resize(48, 48);
        const QPixmap placeholder = RemoteImage::defaultImage(label.size());
        RemoteImage::load(&label, server.url(), placeholder);
        WAIT_VERIFY(server.closedByClient);
        QCOMPARE(label.pixmap().toImage(), placeholder.toImage());
    }

    // A picture too large that is all in before its progress is reported (which comes at most every few hundred
    // milliseconds, and once more when the reply has ended) is not shown cut to the limit.
    void oversizedImageInOnePieceIsDropped()
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 73) % 256));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPEG", 100));
        RemoteImage::setMaxBytes(jpeg.size() / 2);
        auto restore = qScopeGuard([] { RemoteImage::setMaxBytes(RemoteImage::kMaxImageBytes); });
        HostileImageServer server("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\nContent-Length: "
                                      + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg,
                                  false);
        QVERIFY(server.listen());
        // Whether the progress or the finished reply catches it first, no picture comes and the caller is told why.
        const std::optional<QString> why = refusal(server.url());
        QVERIFY(why && !why->isEmpty());
    }

    void onlyPrivateTransportsAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https") << "https://cdn.example.org/a.png" << true;
        QTest::newRow("http to loopback") << "http://127.0.0.1:8800/a.png" << true;
        QTest::newRow("http to localhost") << "http://localhost/a.png" << true;
        QTest::newRow("http elsewhere") << "http://cdn.example.org/a.png" << false;
        QTest::newRow("http to a private address") << "http://10.0.0.1/a.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png" << false;
        QTest::newRow("no scheme") << "//cdn.example.org/a.png" << false;
        QTest::newRow("bare path") << "avatars/1.png" << false;
    }
    void onlyPrivateTransportsAreFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        QCOMPARE(RemoteImage::isFetchable(QUrl(address)), fetched);
        if (fetched)
            return;
        // Refused at once, with nothing sent.
        QString error;
        RemoteImage::fetchImage(address, this, [&error](const QImage &, const QString &why) { error = why; });
        QCOMPARE(error, QStringLiteral("图片地址无效"));
    }

    void imageOfTooManyPixelsIsDropped()
    {
        const QByteArray png = pngHeaderOnly(20000, 20000);
        HostileImageServer server("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                                      + QByteArray::number(png.size()) + "\r\n\r\n" + png,
                                  false);
        QVERIFY(server.listen());
        QCOMPARE(refusal(server.url()).value_or(QStringLiteral("no answer")), QStringLiteral("图片过大"));
    }

    void stalledImageTimesOut()
    {
        RemoteImage::setTimeout(300);
        HostileImageServer server(QByteArray(), false); // takes the request and never answers
        QVERIFY(server.listen());
        QLabel label;
        RemoteImage::load(&label, server.url(), RemoteImage::defaultAvatar(QSize(48, 48)));
        WAIT_VERIFY(server.closedByClient);
        RemoteImage::setTimeout(RemoteImage::kImageTimeoutMs);
    }
};

QTEST_MAIN(TestRemoteImage)
#include "tst_remoteimage.moc"
