// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the room transport reports to its owner (the room hub). Every operation is optional: the defaults do
// nothing. All calls come on the main thread.

#include <QString>

class VLMSocketConnectionDelegate {
public:
    virtual ~VLMSocketConnectionDelegate() = default;

    // The connect timer of an attempt expired; the attempt has been given up.
    virtual void didDisconnectWithError(const QString &error) { Q_UNUSED(error); }
    // The socket opened. `url` is the socket's URL without its signed query; `port` is always 0.
    virtual void didConnectToHost(const QString &url, quint16 port)
    {
        Q_UNUSED(url);
        Q_UNUSED(port);
    }
    // A message arrived (binary frames already decoded); `tag` is always 0.
    virtual void didReceiveData(const QString &text, qint64 tag)
    {
        Q_UNUSED(text);
        Q_UNUSED(tag);
    }
    // The server closed the open socket with a close frame.
    virtual void didCloseWithCode(qint64 code, const QString &reason, bool wasClean)
    {
        Q_UNUSED(code);
        Q_UNUSED(reason);
        Q_UNUSED(wasClean);
    }
    // The last permitted attempt failed.
    virtual void socketDidFailWithError() { }
};
