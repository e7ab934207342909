// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The room socket against the client cases of the public Autobahn WebSocket test suite, sections 1 to 7 and 9,
// numbered as there, each played by a room server of the tests' own that writes the case's frames in the case's
// pieces. Where that suite's server echoes, these cases check what the socket hands on instead. A case either ends
// with the server's close, which the socket answers with the same code and reports, or with the socket's own close
// frame carrying the code that says what was wrong, reported as a failure. Messages complete before a fault are
// handed on; nothing after it is.
//
// Departures from the suite: the registered close codes 1012 to 1014 are valid, and codes from 5000 up are refused;
// the 8 and 16 MiB messages of section 9 are above the room's 4 MiB limit and are refused (1009) from their header;
// delays between pieces are turns of the event loop, and no timing is measured.
#include "FrameServer.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include "signalling/connection/RoomWebSocket.h"
#include "signalling/connection/VLMSocketConnection.h"

#include <QLoggingCategory>
#include <QtEndian>

using framing::FrameServer;

namespace {

// Zero makes sendEach() send each entry of `writes` in a turn of its own, uncut. Entries of one
// row are still written apart, so a case that needs several frames in one write joins them into
// one entry first.
constexpr qsizetype kWhole = 0; // written as the case gives them

// The bytes are unmasked, as a server must send them. `rsv` is the three reserved bits as one
// number, shifted to sit above the opcode: a final text with rsv 4 starts with 0x80 | 0x40 | 0x01
// = 0xC1.
QByteArray frame(int opcode, bool fin, const QByteArray &payload, int rsv = 0)
{
    return FrameServer::frame(opcode, fin, payload, false, rsv);
}
// With `fin` false this opens a message that stays open until a continuation() with `fin` true.
QByteArray text(const QByteArray &payload, bool fin = true)
{
    return frame(0x1, fin, payload);
}
QByteArray binary(const QByteArray &payload, bool fin = true)
{
    return frame(0x2, fin, payload);
}
// `fin` has no default here, so each case says whether the fragment ends its message.
QByteArray continuation(const QByteArray &payload, bool fin)
{
    return frame(0x0, fin, payload);
}
QByteArray ping(const QByteArray &payload = {})
{
    return frame(0x9, true, payload);
}
QByteArray pong(const QByteArray &payload = {})
{
    return frame(0xA, true, payload);
}
// The two bytes of the code are written whatever the code is, so a close frame with an empty or
// 1-byte payload has to be built with frame(0x8, ...) instead.
QByteArray closing(int code, const QByteArray &reason = {})
{
    return FrameServer::closeFrame(code, reason);
}

// A message as the socket hands it on: 'T' or 'B', then its bytes.
QByteArray textMessage(const QByteArray &payload)
{
    // The letter keeps text and binary apart in one list, so their order is compared too, and an
    // empty message still shows: "T" is an empty text, while an empty list means nothing was
    // handed on.
    return 'T' + payload;
}
QByteArray binaryMessage(const QByteArray &payload)
{
    return 'B' + payload;
}

// `length` bytes of `pattern` repeated.
QByteArray filled(const QByteArray &pattern, qsizetype length)
{
    // One repetition more than the whole quotient covers the remainder: for 65536 bytes of a
    // 10-byte pattern, 6553 + 1 copies make 65540 bytes, which are then cut. `pattern` must not be
    // empty, as its size is the divisor.
    QByteArray out = pattern.repeated(length / pattern.size() + 1);
    out.truncate(length);
    return out;
}

// Takes the values as a list because a payload may hold zero bytes, at which a QByteArray built
// from a plain string literal would end.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The sequences of section 6.5 on, after Markus Kuhn's UTF-8 decoder test as that suite takes them: whether each is
// valid UTF-8, and its bytes.
struct Utf8Sample {
    bool valid;
    QByteArray bytes;
};

// The position of a section in the result gives its number: clientCases_data() names the section
// at index s "6.(s + 5)". Sections must therefore be appended in order, without gaps, and a new
// one in the middle renumbers those after it.
QList<QList<Utf8Sample>> utf8Sections()
{
    // Five characters in 11 bytes, of lengths 2, 3, 2, 2 and 2.
    const QByteArray kosme("\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5");
    QList<QList<Utf8Sample>> sections;
    // 6.5 some valid UTF-8
    sections.append({{true, "hello\x24world"},
                     {true, "hello\xC2\xA2world"},
                     {true, "hello\xE2\x82\xACworld"},
                     {true, "hello\xF0\xA4\xAD\xA2world"},
                     {true, kosme}});
    // 6.6 every prefix of it: valid where it ends on a character
    QList<Utf8Sample> prefixes;
    // The characters end after bytes 2, 5, 7, 9 and 11, so these prefixes are valid. The others
    // stop inside a character, which is an error because each sample is sent as a whole message:
    // the 3-byte prefix ends on a lone 0xe1.
    for (qsizetype i = 1; i <= kosme.size(); ++i)
        prefixes.append({i == 2 || i == 5 || i == 7 || i == 9 || i == 11, kosme.left(i)});
    sections.append(prefixes);
    // 6.7 first sequence of each length; 6.8 of lengths 5 and 6
    sections.append(
        {{true, QByteArray(1, '\0')}, {true, "\xc2\x80"}, {true, "\xe0\xa0\x80"}, {true, "\xf0\x90\x80\x80"}});
    // UTF-8 stops at four bytes and U+10FFFF, so start bytes that announce five or six bytes are
    // invalid whatever follows them.
    sections.append({{false, "\xf8\x88\x80\x80\x80"}, {false, "\xfc\x84\x80\x80\x80\x80"}});
    // 6.9 last sequence of each length; 6.10 of lengths 4 to 6 above U+10FFFF
    sections.append({{true, "\x7f"}, {true, "\xdf\xbf"}, {true, "\xef\xbf\xbf"}, {true, "\xf4\x8f\xbf\xbf"}});
    sections.append(
        {{false, "\xf7\xbf\xbf\xbf"}, {false, "\xfb\xbf\xbf\xbf\xbf"}, {false, "\xfd\xbf\xbf\xbf\xbf\xbf"}});
    // 6.11 other boundaries
    sections.append({{true, "\xed\x9f\xbf"},
                     {true, "\xee\x80\x80"},
                     {true, "\xef\xbf\xbd"},
                     {true, "\xf4\x8f\xbf\xbf"},
                     {false, "\xf4\x90\x80\x80"}});
    // 6.12 unexpected continuation bytes
    QByteArray allContinuations;
    for (int b = 0x80; b < 0xbf; ++b)
        allContinuations.append(char(b));
    // A continuation byte cannot begin a character, so each of these is wrong from its first byte
    // on, however many follow.
    sections.append({{false, "\x80"},
                     {false, "\xbf"},
                     {false, "\x80\xbf"},
                     {false, "\x80\xbf\x80"},
                     {false, "\x80\xbf\x80\xbf"},
                     {false, "\x80\xbf\x80\xbf\x80"},
                     {false, "\x80\xbf\x80\xbf\x80\xbf"},
                     {false, allContinuations}});
    // 6.13 lonely start bytes, each followed by a space
    QList<Utf8Sample> lonely;
    // Each pair gives one sample, in which start bytes of one announced length alternate with
    // spaces. A space is no continuation byte, so the first character is already broken. The first
    // element spells out std::pair so that the type of the list can be deduced; the others take it
    // from there.
    for (const auto &[from, to] : {std::pair{0xc0, 0xdf}, {0xe0, 0xef}, {0xf0, 0xf7}, {0xf8, 0xfb}, {0xfc, 0xfd}}) {
        QByteArray s;
        for (int b = from; b < to; ++b)
            s.append(char(b)).append(' ');
        lonely.append({false, s});
    }
    sections.append(lonely);
    // 6.14 last continuation byte missing; 6.15 all of them in a row
    const QList<QByteArray> cut = {"\xc0", "\xe0\x80", "\xf0\x80\x80", "\xf8\x80\x80\x80", "\xfc\x80\x80\x80\x80",
                                   "\xdf", "\xef\xbf", "\xf7\xbf\xbf", "\xfb\xbf\xbf\xbf", "\xfd\xbf\xbf\xbf\xbf"};
    QList<Utf8Sample> missing;
    // Each sequence is a message of its own here. Some, such as "\xdf" and "\xef\xbf", are correct
    // as far as they go and are wrong only because the message ends inside the character, so the
    // check at the end of a message is needed to refuse them.
    for (const QByteArray &c : cut)
        missing.append({false, c});
    sections.append(missing);
    // The same ten sequences as one 30-byte message, in which a start byte comes where a
    // continuation byte is due.
    sections.append({{false, cut.join()}});
    // 6.16 impossible bytes
    sections.append({{false, "\xfe"}, {false, "\xff"}, {false, "\xfe\xfe\xff\xff"}});
    // 6.17 overlong ASCII; 6.18 longest overlong forms; 6.19 overlong NUL
    sections.append({{false, "\xc0\xaf"},
                     {false, "\xe0\x80\xaf"},
                     {false, "\xf0\x80\x80\xaf"},
                     {false, "\xf8\x80\x80\x80\xaf"},
                     {false, "\xfc\x80\x80\x80\x80\xaf"}});
    // The highest value each length can hold and still be overlong: c1 bf would be U+007F, which
    // fits in one byte, e0 9f bf U+07FF, which fits in two, and f0 8f bf bf U+FFFF, which fits in
    // three.
    sections.append({{false, "\xc1\xbf"},
                     {false, "\xe0\x9f\xbf"},
                     {false, "\xf0\x8f\xbf\xbf"},
                     {false, "\xf8\x87\xbf\xbf\xbf"},
                     {false, "\xfc\x83\xbf\xbf\xbf\xbf"}});
    // NUL is valid as the single zero byte of 6.7 but in no longer form.
    sections.append({{false, "\xc0\x80"},
                     {false, "\xe0\x80\x80"},
                     {false, "\xf0\x80\x80\x80"},
                     {false, "\xf8\x80\x80\x80\x80"},
                     {false, "\xfc\x80\x80\x80\x80\x80"}});
    // 6.20 single UTF-16 surrogates; 6.21 paired ones
    sections.append({{false, "\xed\xa0\x80"},
                     {false, "\xed\xad\xbf"},
                     {false, "\xed\xae\x80"},
                     {false, "\xed\xaf\xbf"},
                     {false, "\xed\xb0\x80"},
                     {false, "\xed\xbe\x80"},
                     {false, "\xed\xbf\xbf"}});
    // Four high halves with two low ones give eight samples. Even a pair that UTF-16 would accept
    // is invalid, since UTF-8 encodes the code point itself and never its surrogates.
    QList<Utf8Sample> pairs;
    for (const char *high : {"\xed\xa0\x80", "\xed\xad\xbf", "\xed\xae\x80", "\xed\xaf\xbf"})
        for (const char *low : {"\xed\xb0\x80", "\xed\xbf\xbf"})
            pairs.append({false, QByteArray(high) + low});
    sections.append(pairs);
    // 6.22 non-characters, which are valid UTF-8
    QList<Utf8Sample> nonCharacters{{true, "\xef\xbf\xbe"}, {true, "\xef\xbf\xbf"}};
    // Builds the last two code points of each plane above the first: f0 9f bf be is U+1FFFE and f4
    // 8f bf bf is U+10FFFF. Five first bytes with four second bytes, less the skipped ones, leave
    // 16 planes, so 32 samples join the two of three bytes above.
    for (int first : {0xf0, 0xf1, 0xf2, 0xf3, 0xf4})
        for (int second : {0x8f, 0x9f, 0xaf, 0xbf}) {
            // f4 9f bf bf, for one, would be U+11FFFF.
            if (first == 0xf4 && second != 0x8f)
                continue; // above U+10FFFF
            // f0 8f bf be would be U+FFFE in four bytes, which the list already holds in its
            // proper three.
            if (first == 0xf0 && second == 0x8f)
                continue; // overlong
            for (int last : {0xbe, 0xbf})
                nonCharacters.append({true, bytes({first, second, 0xbf, last})});
        }
    sections.append(nonCharacters);
    // 6.23 specials
    sections.append({{true, "\xef\xbf\xb9"},
                     {true, "\xef\xbf\xba"},
                     {true, "\xef\xbf\xbb"},
                     {true, "\xef\xbf\xbc"},
                     {true, "\xef\xbf\xbd"},
                     {true, "\xef\xbf\xbe"},
                     {true, "\xef\xbf\xbf"}});
    return sections;
}

// A case's rows: what the server writes, and how the socket must end.
class Cases {
public:
    // Declares the columns, which Qt Test needs before the first row, so a Cases object must exist
    // before any row is added. Names and types must match the QFETCH lines of clientCases(), and
    // the order must match the values streamed in add().
    Cases()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<qsizetype>("piece");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QList<QByteArray>>("pongs");
        QTest::addColumn<int>("serverCode"); // the server's close the socket reports; 0 for a failure
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<int>("clientCode"); // the code of the socket's close frame; 0 for none
    }

    // The server writes `writes`, then closes normally: the socket hands on `messages`, answers with `pongs`, and
    // answers the close.
    void taken(const char *name, QList<QByteArray> writes, const QList<QByteArray> &messages,
               const QList<QByteArray> &pongs = {}, qsizetype piece = kWhole)
    {
        // `writes` is taken by value so that the close can be added to it. The close is a write of
        // its own after the case's frames, cut by the same `piece`. Coming last, it also marks the
        // point by which the messages and pongs of the case are due.
        writes.append(closing(1000));
        add(name, writes, piece, messages, pongs, 1000, {}, 1000);
    }
    // The socket closes with `code` after handing on `messages` and answering with `pongs`.
    void refused(const char *name, const QList<QByteArray> &writes, int code, const QList<QByteArray> &messages = {},
                 const QList<QByteArray> &pongs = {}, qsizetype piece = kWhole)
    {
        // The server never closes in these rows, so the socket has to find the fault by itself.
        // The zero for the server's code is what makes clientCases() expect a failure.
        add(name, writes, piece, messages, pongs, 0, {}, code);
    }
    // The server writes `bytes`, closing with `code` and `reason`: the socket hands on `messages`, reports the close
    // and answers it with `answer`.
    void closedWith(const char *name, const QByteArray &bytes, int code, const QByteArray &reason, int answer,
                    const QList<QByteArray> &messages = {}, qsizetype piece = kWhole)
    {
        // `code` is what the socket reports and `answer` what it writes back; they differ when the
        // server's close has no code (1005 reported, nothing to echo). The expected pongs are
        // empty, so a ping placed after the close must go unanswered.
        add(name, {bytes}, piece, messages, {}, code, reason, answer);
    }

private:
    static void add(const char *name, const QList<QByteArray> &writes, qsizetype piece,
                    const QList<QByteArray> &messages, const QList<QByteArray> &pongs, int serverCode,
                    const QByteArray &reason, int clientCode)
    {
        // The values go in by position: their order and exact types must be those of the columns.
        QTest::newRow(name) << writes << piece << messages << pongs << serverCode << reason << clientCode;
    }
};

} // namespace

// One data-driven test: clientCases_data() lays out the rows and clientCases() runs once for each,
// with a new client socket but the same server.
class TestFrameCases : public QObject {
    Q_OBJECT
private:
    // Shared by the rows, so its list of received frames keeps growing. Each run has to remember
    // where its own frames begin.
    FrameServer m_server;

private slots:
    void initTestCase()
    {
        // The rule turns off debug messages alone; warnings from these categories still appear.
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*.debug=false"));
        TestSupport::useTestSettings();
        // If the server cannot listen, the failure here keeps the cases from running at all.
        QVERIFY(m_server.listen());
    }

    // Runs to its end before the first case does, so the payloads of the rows, many of them of 4
    // MiB, are in memory together. The section comments follow the numbering of the rows, and each
    // row states its expectation by the Cases method that adds it.
    void clientCases_data()
    {
        Cases cases;
        const QByteArray hello("Hello, world!");

        // 1 framing: text and binary messages of lengths around the header's length forms
        const qsizetype lengths[] = {0, 125, 126, 127, 128, 65535, 65536};
        // 125 is the last length held in the header's second byte; 126 to 65535 take two more
        // bytes, and 65536 is the first to take eight. The 0xfe bytes never occur in UTF-8, so the
        // binary rows would fail if the text check were applied to them.
        for (int i = 0; i < 7; ++i) {
            const QByteArray t(lengths[i], '*');
            const QByteArray b(lengths[i], '\xfe');
            cases.taken(qPrintable(QStringLiteral("1.1.%1 text of %2 bytes").arg(i + 1).arg(lengths[i])), {text(t)},
                        {textMessage(t)});
            cases.taken(qPrintable(QStringLiteral("1.2.%1 binary of %2 bytes").arg(i + 1).arg(lengths[i])), {binary(b)},
                        {binaryMessage(b)});
        }
        const QByteArray t64k(65536, '*');
        const QByteArray b64k(65536, '\xfe');
        // The frame is 10 + 65536 bytes, so it comes in 66 pieces, the last of 741 bytes, and the
        // message has to be put together over many reads.
        cases.taken("1.1.8 text of 65536 bytes in pieces of 997", {text(t64k)}, {textMessage(t64k)}, {}, 997);
        cases.taken("1.2.8 binary of 65536 bytes in pieces of 997", {binary(b64k)}, {binaryMessage(b64k)}, {}, 997);

        // 2 pings and pongs
        const QByteArray ping125(125, '\xfe');
        // A list with one empty payload: a pong is due and it carries nothing. An empty list would
        // mean that no pong is expected.
        cases.taken("2.1 ping without payload", {ping()}, {}, {""});
        cases.taken("2.2 ping with text payload", {ping(hello)}, {}, {hello});
        const QByteArray binaryPayload = bytes({0x00, 0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0x00, 0xff});
        cases.taken("2.3 ping with binary payload", {ping(binaryPayload)}, {}, {binaryPayload});
        cases.taken("2.4 ping of 125 bytes", {ping(ping125)}, {}, {ping125});
        // Control frames hold at most 125 bytes, and 126 already needs the longer length form.
        cases.refused("2.5 ping of 126 bytes", {frame(0x9, true, QByteArray(126, '\xfe'))}, 1002);
        cases.taken("2.6 ping of 125 bytes in 1-byte pieces", {ping(ping125)}, {}, {ping125}, 1);
        // Neither a message nor a pong is expected: an unasked pong is dropped and the connection
        // goes on to an ordinary close.
        cases.taken("2.7 unasked pong without payload", {pong()}, {});
        cases.taken("2.8 unasked pong with payload", {pong("unsolicited pong payload")}, {});
        cases.taken("2.9 unasked pong, then ping", {pong("unsolicited pong payload") + ping("ping payload")}, {},
                    {"ping payload"});
        QByteArray tenPings;
        QList<QByteArray> tenPongs;
        // The payloads differ, so comparing the lists also shows a pong that is lost, repeated or
        // out of order.
        for (int i = 0; i < 10; ++i) {
            tenPongs.append("payload-" + QByteArray::number(i));
            tenPings += ping(tenPongs.last());
        }
        cases.taken("2.10 ten pings", {tenPings}, {}, tenPongs);
        cases.taken("2.11 ten pings in 1-byte pieces", {tenPings}, {}, tenPongs, 1);

        // 3 reserved bits, with no extension agreed
        cases.refused("3.1 text with RSV 1", {frame(0x1, true, hello, 1)}, 1002);
        // The text before the fault must be handed on. The ping after it must not be answered,
        // which the empty list of pongs checks.
        const QList<QByteArray> rsv2 = {text(hello), frame(0x1, true, hello, 2), ping()};
        cases.refused("3.2 text, text with RSV 2, ping", rsv2, 1002, {textMessage(hello)});
        cases.refused("3.3 text, text with RSV 3, ping in one write",
                      {text(hello) + frame(0x1, true, hello, 3) + ping()}, 1002, {textMessage(hello)});
        cases.refused("3.4 text, text with RSV 4, ping in 1-byte pieces",
                      {text(hello) + frame(0x1, true, hello, 4) + ping()}, 1002, {textMessage(hello)}, {}, 1);
        cases.refused("3.5 binary with RSV 5", {frame(0x2, true, bytes({0xff, 0xfe, 0xfd, 0xfc}), 5)}, 1002);
        cases.refused("3.6 ping with RSV 6", {frame(0x9, true, hello, 6)}, 1002);
        // closing() has no way to set reserved bits, so the payload with its code is made by hand
        // and given to frame().
        QByteArray close1000(2, '\0');
        qToBigEndian<quint16>(1000, close1000.data());
        cases.refused("3.7 close with RSV 7", {frame(0x8, true, close1000, 7)}, 1002);

        // 4 reserved opcodes
        const QByteArray reserved("reserved opcode payload");
        for (int i = 0; i < 5; ++i) {
            // Opcodes 3 to 7 are the reserved data ones and 11 to 15 the reserved control ones;
            // the base also picks the group in the name, so i = 4 gives "4.1.5 opcode 7" and
            // "4.2.5 opcode 15".
            for (const int base : {3, 11}) {
                const int opcode = base + i;
                const QString name = QStringLiteral("4.%1.%2 opcode %3").arg(base == 3 ? 1 : 2).arg(i + 1).arg(opcode);
                const QByteArray payload = i == 1 || i >= 3 ? reserved : QByteArray();
                // The first two of each group come alone. The other three follow a good text,
                // which must still be handed on, and precede a ping that must stay unanswered; the
                // fifth does so in 1-byte pieces.
                if (i < 2) {
                    cases.refused(qPrintable(name), {frame(opcode, true, payload)}, 1002);
                } else {
                    const QByteArray writes = text(hello) + frame(opcode, true, payload) + ping();
                    cases.refused(qPrintable(name + QStringLiteral(" after text")), {writes}, 1002,
                                  {textMessage(hello)}, {}, i == 4 ? 1 : kWhole);
                }
            }
        }

        // 5 fragments
        const QByteArray two = text("fragment1", false) + continuation("fragment2", true);
        // A control frame may not be fragmented, so the cleared FIN bit of the first frame is
        // already the fault.
        cases.refused("5.1 ping in two fragments", {frame(0x9, false, "fragment1") + continuation("fragment2", true)},
                      1002);
        cases.refused("5.2 pong in two fragments", {frame(0xA, false, "fragment1") + continuation("fragment2", true)},
                      1002);
        cases.taken("5.3 text in two fragments", {two}, {textMessage("fragment1fragment2")});
        cases.taken("5.4 text in two fragments, written apart",
                    {text("fragment1", false), continuation("fragment2", true)}, {textMessage("fragment1fragment2")});
        cases.taken("5.5 text in two fragments, 1-byte pieces", {two}, {textMessage("fragment1fragment2")}, {}, 1);
        // Control frames may come between the fragments of a message. The ping is answered without
        // ending or altering the message that is open around it.
        const QList<QByteArray> withPing = {text("fragment1", false), ping("ping payload"),
                                            continuation("fragment2", true)};
        cases.taken("5.6 text in two fragments, ping between", {withPing.join()}, {textMessage("fragment1fragment2")},
                    {"ping payload"});
        cases.taken("5.7 the same written apart", withPing, {textMessage("fragment1fragment2")}, {"ping payload"});
        cases.taken("5.8 the same in 1-byte pieces", {withPing.join()}, {textMessage("fragment1fragment2")},
                    {"ping payload"}, 1);
        // A continuation needs an open message. The good text behind it is there to show that
        // nothing is handed on after a fault: these rows expect no messages.
        const QList<QByteArray> strayFinal = {continuation("non-continuation payload", true), text(hello)};
        cases.refused("5.9 final continuation with no message", {strayFinal.join()}, 1002);
        cases.refused("5.10 the same written apart", strayFinal, 1002);
        cases.refused("5.11 the same in 1-byte pieces", {strayFinal.join()}, 1002, {}, {}, 1);
        const QList<QByteArray> strayMore = {continuation("non-continuation payload", false), text(hello)};
        cases.refused("5.12 continuation with no message", {strayMore.join()}, 1002);
        cases.refused("5.13 the same written apart", strayMore, 1002);
        cases.refused("5.14 the same in 1-byte pieces", {strayMore.join()}, 1002, {}, {}, 1);
        // The message is complete at "fragment2", so it is handed on and no message is open any
        // more when "fragment3" comes.
        cases.refused("5.15 message, then a continuation with no message",
                      {two + continuation("fragment3", false) + text("fragment4")}, 1002,
                      {textMessage("fragment1fragment2")});
        const QByteArray twice =
            continuation("fragment1", false) + text("fragment2", false) + continuation("fragment3", true);
        // The first frame is the fault, so neither the fragments behind it nor the second round
        // may yield a message.
        cases.refused("5.16 continuation first, twice", {twice + twice}, 1002);
        const QByteArray twiceFinal =
            continuation("fragment1", true) + text("fragment2", false) + continuation("fragment3", true);
        cases.refused("5.17 final continuation first, twice", {twiceFinal + twiceFinal}, 1002);
        // A new text frame while another message is open is a fault; the later one does not
        // replace the first.
        cases.refused("5.18 two text frames for one message", {text("fragment1", false) + text("fragment2")}, 1002);
        const QList<QByteArray> five = {
            text("fragment1", false),         continuation("fragment2", false), ping("pongme 1!"),
            continuation("fragment3", false), continuation("fragment4", false), ping("pongme 2!"),
            continuation("fragment5", true)};
        const QByteArray fiveMessage = textMessage("fragment1fragment2fragment3fragment4fragment5");
        cases.taken("5.19 text in five fragments, pings between, written apart", five, {fiveMessage},
                    {"pongme 1!", "pongme 2!"});
        cases.taken("5.20 the same in 1-byte pieces", {five.join()}, {fiveMessage}, {"pongme 1!", "pongme 2!"}, 1);

        // 6 UTF-8
        cases.taken("6.1.1 empty text", {text("")}, {textMessage("")});
        // No payload at all still makes one message, handed on once at the final fragment.
        cases.taken("6.1.2 empty text in three empty fragments",
                    {text("", false) + continuation("", false) + continuation("", true)}, {textMessage("")});
        cases.taken("6.1.3 text in three fragments, first and last empty",
                    {text("", false) + continuation("middle frame payload", false) + continuation("", true)},
                    {textMessage("middle frame payload")});
        const QByteArray greeting = QStringLiteral("Hello-µ@ßöäüàá-UTF-8!!").toUtf8();
        const QByteArray kosme("\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5");
        cases.taken("6.2.1 valid UTF-8 in one fragment", {text(greeting)}, {textMessage(greeting)});
        // Counted in UTF-8 bytes, as the payload is cut by bytes: the eleven characters take 15,
        // since µ, ß, ö and ä have two each.
        const qsizetype boundary = QStringLiteral("Hello-µ@ßöä").toUtf8().size();
        cases.taken("6.2.2 valid UTF-8 in two fragments cut between characters",
                    {text(greeting.left(boundary), false) + continuation(greeting.mid(boundary), true)},
                    {textMessage(greeting)});
        // Most characters beyond ASCII are split between two frames here, so the UTF-8 check has
        // to carry its state from one fragment to the next instead of judging each alone.
        cases.taken("6.2.3 valid UTF-8 in 1-byte fragments", {FrameServer::fragmented(greeting, 1)},
                    {textMessage(greeting)});
        cases.taken("6.2.4 valid UTF-8 in 1-byte fragments, Greek", {FrameServer::fragmented(kosme, 1)},
                    {textMessage(kosme)});
        // ed a0 80 is the surrogate U+D800. "edited" stays a literal of its own because its first
        // letters are hex digits, which the \x80 escape would otherwise take in.
        const QByteArray invalid = kosme + "\xed\xa0\x80" + "edited";
        cases.refused("6.3.1 invalid UTF-8 in one fragment", {text(invalid)}, 1007);
        cases.refused("6.3.2 invalid UTF-8 in 1-byte fragments", {FrameServer::fragmented(invalid, 1)}, 1007);
        // Refused as soon as the invalid bytes come: the rest of the message is never written.
        const QByteArray outOfRange = "\xf4\x90\x80\x80";
        cases.refused("6.4.1 invalid fragment refused before the message ends",
                      {text(kosme, false), continuation(outOfRange, false)}, 1007);
        // The first write is valid so far, as 0xf4 may start a character. After it the next byte
        // may be at most 0x8f, so 0x90 alone settles the matter, before the character is complete.
        cases.refused("6.4.2 invalid byte refused before the message ends",
                      {text(kosme + "\xf4", false), continuation("\x90", false)}, 1007);
        const QByteArray whole = kosme + outOfRange + "edited";
        // The header announces 11 + 4 + 6 = 21 bytes, but the two rows below write only 15 and 13
        // of them. The frame never completes, so a socket that checked the text at the end of a
        // frame would never refuse it.
        const QByteArray head = FrameServer::header(0x1, true, quint64(whole.size()));
        cases.refused("6.4.3 invalid bytes refused before the frame ends", {head + kosme, outOfRange}, 1007);
        cases.refused("6.4.4 invalid byte refused before the frame ends", {head + kosme + "\xf4", "\x90"}, 1007);
        const QList<QList<Utf8Sample>> sections = utf8Sections();
        for (qsizetype s = 0; s < sections.size(); ++s)
            for (qsizetype i = 0; i < sections[s].size(); ++i) {
                const Utf8Sample &sample = sections[s][i];
                const QString name = QStringLiteral("6.%1.%2 %3")
                                         .arg(s + 5)
                                         .arg(i + 1)
                                         .arg(QString::fromLatin1(sample.bytes.toHex(' ')));
                // A valid sample must come back byte for byte, while an invalid one must end the
                // connection with 1007 and hand on nothing.
                if (sample.valid)
                    cases.taken(qPrintable(name), {text(sample.bytes)}, {textMessage(sample.bytes)});
                else
                    cases.refused(qPrintable(name), {text(sample.bytes)}, 1007);
            }

        // 7 closing
        cases.taken("7.1.1 message, then close", {text("Hello World")}, {textMessage("Hello World")});
        // The second close must bring neither a second report nor a second answer; clientCases()
        // counts the client's close frames.
        cases.closedWith("7.1.2 two closes", closing(1000) + closing(1000), 1000, {}, 1000);
        cases.closedWith("7.1.3 ping after the close", closing(1000) + ping("ping payload"), 1000, {}, 1000);
        cases.closedWith("7.1.4 text after the close", closing(1000) + text(hello), 1000, {}, 1000);
        // The message is still open when the close comes, so its first fragment is discarded and
        // no message is expected.
        cases.closedWith("7.1.5 fragment, close, fragment",
                         text("fragment1", false) + closing(1000) + continuation("fragment2", true), 1000, {}, 1000);
        const QByteArray big = filled("BAsd7&jh23", 256 * 1024);
        cases.closedWith("7.1.6 256 KiB message, message, close, ping",
                         text(big) + text("Hello World!") + closing(1000) + ping(), 1000, {}, 1000,
                         {textMessage(big), textMessage("Hello World!")});
        // 1005 stands for "no code given" and may not be sent, so the socket reports it yet
        // answers with a close frame that has no code, which the row expresses as 0.
        cases.closedWith("7.3.1 close without payload", frame(0x8, true, {}), 1005, {}, 0);
        cases.refused("7.3.2 close with a 1-byte payload", {frame(0x8, true, "\x03")}, 1002);
        cases.closedWith("7.3.3 close with a code", closing(1000), 1000, {}, 1000);
        cases.closedWith("7.3.4 close with a code and reason", closing(1000, "Hello World!"), 1000, "Hello World!",
                         1000);
        // 123 bytes is the longest reason: with the two bytes of the code it fills the 125 that a
        // control frame may hold. One more, as in the next row, is refused for the frame's size.
        cases.closedWith("7.3.5 close with a 123-byte reason", closing(1000, QByteArray(123, '*')), 1000,
                         QByteArray(123, '*'), 1000);
        cases.refused("7.3.6 close with a 124-byte reason", {closing(1000, QByteArray(124, '*'))}, 1002);
        // A reason in characters of three bytes, in pieces of every size, and after a text whose end puts the edge of
        // the reader's 4 KiB buffer inside a character of the reason.
        const QByteArray chinese = QStringLiteral("您已在其他设备登录").toUtf8();
        const QByteArray chineseClose = closing(4000, chinese);
        // Nine characters of three bytes make a reason of 27 bytes and a frame of 31, so the
        // pieces run from 1 to 30 bytes and cut the header, the code and the characters at various
        // places.
        for (qsizetype piece = 1; piece < chineseClose.size(); ++piece)
            cases.closedWith(qPrintable(QStringLiteral("7.3 Chinese reason in pieces of %1").arg(piece)), chineseClose,
                             4000, chinese, 4000, {}, piece);
        // The text frame takes 4 + 4080 bytes and the header and code of the close 4 more, so the
        // reason starts at byte 4088. The edge at 4096 falls 8 bytes into it: after two whole
        // characters and two bytes of the third.
        const QByteArray chat(4080, 'c');
        cases.closedWith("7.3 Chinese reason after a 4,080-byte text", text(chat) + chineseClose, 4000, chinese, 4000,
                         {textMessage(chat)});
        // The reason is text as well and is held to the same UTF-8 rule, with the same code as for
        // a message.
        cases.refused("7.5.1 close reason not UTF-8", {closing(1000, invalid)}, 1007);
        const int valid[] = {1000, 1001, 1002, 1003, 1007, 1008, 1009, 1010, 1011, 3000, 3999, 4000, 4999};
        for (int i = 0; i < 13; ++i)
            cases.closedWith(qPrintable(QStringLiteral("7.7.%1 valid code %2").arg(i + 1).arg(valid[i])),
                             closing(valid[i]), valid[i], {}, valid[i]);
        for (const int code : {1012, 1013, 1014})
            cases.closedWith(qPrintable(QStringLiteral("7.7 registered code %1").arg(code)), closing(code), code, {},
                             code);
        // Codes below 1000 are not used, 1005 and 1006 are meant for local reports and may not be
        // sent, and the others here are reserved or unassigned. Receiving one is a protocol error,
        // so the answer is 1002 and not the code itself.
        const int invalidCodes[] = {0, 999, 1004, 1005, 1006, 1016, 1100, 2000, 2999};
        for (int i = 0; i < 9; ++i)
            cases.refused(qPrintable(QStringLiteral("7.9.%1 invalid code %2").arg(i + 1).arg(invalidCodes[i])),
                          {closing(invalidCodes[i])}, 1002);
        cases.refused("7.9 reserved code 1015", {closing(1015)}, 1002);
        cases.refused("7.13.1 code 5000", {closing(5000)}, 1002);
        // The largest value that the two bytes can hold.
        cases.refused("7.13.2 code 65535", {closing(65535)}, 1002);

        // 9 limits: messages up to the room's 4 MiB limit are taken; the suite's larger ones are refused from their
        // header, before their payload has come.
        const qsizetype kib = 1024;
        const qsizetype mib = 1024 * kib;
        const qsizetype sizes[] = {64 * kib, 256 * kib, mib, 4 * mib};
        const QByteArray pattern("BAsd7&jh23");
        // The last size is exactly the limit, which must still be taken: the limit is inclusive.
        for (int i = 0; i < 4; ++i) {
            const QByteArray t = filled(pattern, sizes[i]);
            const QByteArray b(sizes[i], '\xfe');
            cases.taken(qPrintable(QStringLiteral("9.1.%1 text of %2 KiB").arg(i + 1).arg(sizes[i] / kib)), {text(t)},
                        {textMessage(t)}, {}, 64 * kib);
            cases.taken(qPrintable(QStringLiteral("9.2.%1 binary of %2 KiB").arg(i + 1).arg(sizes[i] / kib)),
                        {binary(b)}, {binaryMessage(b)}, {}, 64 * kib);
        }
        for (int i = 0; i < 2; ++i) {
            // 8 MiB, then 16 MiB. Only the first 64 KiB of the payload are ever written, so the
            // refusal has to come from the announced size; waiting for the whole frame would end
            // in a timeout.
            const quint64 size = quint64(8 * mib) << i;
            const QByteArray start = filled(pattern, 64 * kib);
            cases.refused(qPrintable(QStringLiteral("9.1.%1 text of %2 MiB").arg(i + 5).arg(size / mib)),
                          {FrameServer::header(0x1, true, size) + start}, 1009);
            cases.refused(qPrintable(QStringLiteral("9.2.%1 binary of %2 MiB").arg(i + 5).arg(size / mib)),
                          {FrameServer::header(0x2, true, size) + start}, 1009);
        }
        const QByteArray t4m = filled(pattern, 4 * mib);
        const QByteArray b4m(4 * mib, '\xfe');
        // From 65,536 fragments of 64 bytes to one frame that holds everything. The fragments add
        // up to exactly the limit, so the rows fail if the headers were counted towards it.
        const qsizetype fragments[] = {64, 256, kib, 4 * kib, 16 * kib, 64 * kib, 256 * kib, mib, 4 * mib};
        for (int i = 0; i < 9; ++i) {
            cases.taken(qPrintable(QStringLiteral("9.3.%1 4 MiB text in fragments of %2").arg(i + 1).arg(fragments[i])),
                        {FrameServer::fragmented(t4m, fragments[i])}, {textMessage(t4m)}, {}, 64 * kib);
            cases.taken(
                qPrintable(QStringLiteral("9.4.%1 4 MiB binary in fragments of %2").arg(i + 1).arg(fragments[i])),
                {FrameServer::fragmented(b4m, fragments[i], 0x2)}, {binaryMessage(b4m)}, {}, 64 * kib);
        }
        const QByteArray t1m = filled(pattern, mib);
        const QByteArray b1m(mib, '\xfe');
        for (int i = 0; i < 6; ++i) {
            // 64 to 2048 bytes. Each piece takes a turn of the event loop, so the smallest size
            // needs 16,385 turns for the frame of 1 MiB and 10 bytes.
            const qsizetype piece = 64 << i;
            cases.taken(qPrintable(QStringLiteral("9.5.%1 1 MiB text in pieces of %2").arg(i + 1).arg(piece)),
                        {text(t1m)}, {textMessage(t1m)}, {}, piece);
            cases.taken(qPrintable(QStringLiteral("9.6.%1 1 MiB binary in pieces of %2").arg(i + 1).arg(piece)),
                        {binary(b1m)}, {binaryMessage(b1m)}, {}, piece);
        }
        const qsizetype small[] = {0, 16, 64, 256, kib, 4 * kib};
        for (int i = 0; i < 6; ++i) {
            QByteArray texts, binaries;
            QList<QByteArray> textMessages, binaryMessages;
            // The thousand frames are one write cut every 64 KiB, so one piece holds many frames
            // and may end inside another. Empty frames take 2 bytes each and fit in a single
            // piece; of the 4 KiB ones, at 4100 bytes each, the first piece ends inside the
            // sixteenth.
            for (int n = 0; n < 1000; ++n) {
                texts += text(QByteArray(small[i], '*'));
                textMessages.append(textMessage(QByteArray(small[i], '*')));
                binaries += binary(QByteArray(small[i], '\xfe'));
                binaryMessages.append(binaryMessage(QByteArray(small[i], '\xfe')));
            }
            cases.taken(qPrintable(QStringLiteral("9.7.%1 1000 texts of %2 bytes").arg(i + 1).arg(small[i])), {texts},
                        textMessages, {}, 64 * kib);
            cases.taken(qPrintable(QStringLiteral("9.8.%1 1000 binaries of %2 bytes").arg(i + 1).arg(small[i])),
                        {binaries}, binaryMessages, {}, 64 * kib);
        }
    }
    // Runs one row: opens a socket, lets the server write the row's bytes, waits until the
    // connection has ended on both sides, and then compares what the socket reported with what the
    // server received.
    void clientCases()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(qsizetype, piece);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QList<QByteArray>, pongs);
        QFETCH(int, serverCode);
        QFETCH(QByteArray, reason);
        QFETCH(int, clientCode);

        // The limit is the one the room connection defines, and the rows of section 9 depend on
        // its value.
        RoomWebSocket socket(VLMSocketConnection::kMaxMessageBytes);
        QList<QByteArray> handedOn;
        // Minus one means that no close was reported, which no code read from a frame can equal.
        int closedCode = -1;
        QString closedReason;
        QString failure;
        // Turning the string back into UTF-8 gives the bytes that were sent, as only valid text
        // should get here. Both kinds go into the one list, in the order in which they are handed
        // on.
        connect(&socket, &RoomWebSocket::textMessageReceived, this,
                [&handedOn](const QString &t) { handedOn.append(textMessage(t.toUtf8())); });
        connect(&socket, &RoomWebSocket::binaryMessageReceived, this,
                [&handedOn](const QByteArray &b) { handedOn.append(binaryMessage(b)); });
        connect(&socket, &RoomWebSocket::closedByServer, this, [&](int code, const QString &why) {
            closedCode = code;
            closedReason = why;
        });
        connect(&socket, &RoomWebSocket::failed, this, [&failure](const QString &cause) { failure = cause; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/room").arg(m_server.port())));
        // The server makes a connection its newest when it answers the upgrade, and sendEach()
        // writes to the newest. Sending before the socket is open could address the connection of
        // an earlier row.
        WAIT_VERIFY(socket.isOpen());
        // Taken before anything is sent, so that the frames of earlier rows are left out and each
        // answer to this row is counted.
        const qsizetype from = m_server.frames().size();
        m_server.sendEach(writes, piece);

        // Reads the server's list anew at each call, so it can be used while waiting and shows the
        // frames that have come by then.
        const auto clientFrames = [&](int opcode) {
            QList<QByteArray> payloads;
            for (const FrameServer::ClientFrame &f : m_server.frames().mid(from))
                if (f.opcode == opcode)
                    payloads.append(f.payload);
            return payloads;
        };
        WAIT_VERIFY(closedCode >= 0 || !failure.isEmpty());
        // A separate wait, because the socket may report the end before the server has read the
        // close frame. The frame is required in each row, also where it carries no code.
        WAIT_VERIFY(!clientFrames(0x8).isEmpty());
        const QList<QByteArray> closes = clientFrames(0x8);
        QCOMPARE(closes.size(), 1);
        // A payload too short to hold a code counts as 0, the row's way of writing a close without
        // one.
        QCOMPARE(closes.first().size() >= 2 ? int(qFromBigEndian<quint16>(closes.first().constData())) : 0, clientCode);
        // Exactly one of the two signals may have come: here a close without a failure, in the
        // other branch a failure without a close.
        if (serverCode != 0) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(closedCode, serverCode);
            QCOMPARE(closedReason, QString::fromUtf8(reason));
        } else {
            QCOMPARE(closedCode, -1);
            QVERIFY(!failure.isEmpty());
        }
        // Comparing the sizes first tells a lost or extra message, with its counts, from one whose
        // bytes differ.
        QCOMPARE(handedOn.size(), messages.size());
        QVERIFY(handedOn == messages);
        // Pongs travel on the same connection ahead of the close frame, which has arrived by now,
        // so the list is complete and needs no wait of its own.
        QCOMPARE(clientFrames(0xA), pongs);
        QVERIFY(!socket.isOpen());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(TestFrameCases)
#include "tst_framecases.moc"
