// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The test's side of the two-client stage run: the member's client in its child process (stage_member_client),
// driven by line commands, and readers of the state it answers with.

#include "StageClient.h"

#include "Standin.h"
#include "TestWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace stagetest {

inline const QString kHostName = QStringLiteral("王主播");
inline const QString kMemberName = QStringLiteral("赵嘉宾");

// The member's client in its child process.
class MemberProcess {
public:
    // With `media`, the member's console runs on the real audio/video engine against the live's media server;
    // without, on the in-process fake.
    bool start(standin::Standin &standin, bool media = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path()); // settings of its own
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        QStringList arguments{standin.baseUrl(), QString::number(standin.port()), kMember, kMemberName,
                              standin.issueTokens(kMember).access};
        if (media)
            arguments << QStringLiteral("media");
        m_process.start(QStringLiteral(STAGE_MEMBER_CLIENT), arguments);
        return QTest::qWaitFor([this] { return m_ready; }, TestSupport::timeoutMs());
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        command(QStringLiteral("quit"));
        if (!m_process.waitForFinished(TestSupport::timeoutMs()))
            m_process.kill();
    }
    void command(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    // The member client's state now.
    QJsonObject state()
    {
        const int asked = ++m_asked;
        command(QStringLiteral("state"));
        if (!QTest::qWaitFor([&] { return m_answered >= asked; }, TestSupport::timeoutMs()))
            return {};
        return m_state;
    }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "READY") {
                m_ready = true;
            } else if (line.startsWith("STATE ")) {
                m_state = QJsonDocument::fromJson(line.mid(6)).object();
                ++m_answered;
            }
        }
    }

    QTemporaryDir m_home;
    QProcess m_process;
    bool m_ready = false;
    int m_asked = 0;
    int m_answered = 0;
    QJsonObject m_state;
};

inline QStringList texts(const QJsonObject &state, const char *key)
{
    QStringList out;
    for (const QJsonValue &v : state.value(QLatin1String(key)).toArray())
        out.append(v.toString());
    return out;
}

// The member's entries as "status" per entry, e.g. {"3"}: one entry, on stage.
inline QStringList statuses(const QJsonObject &state, const QString &uasid)
{
    QStringList out;
    for (const QString &entry : texts(state, "members"))
        if (entry.section(QLatin1Char(':'), 0, 0) == uasid)
            out.append(entry.section(QLatin1Char(':'), 2));
    return out;
}

} // namespace stagetest
