// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Plays one video at a time from a URL, shown in a view of its own with a full-screen toggle. Positions and lengths
// are seconds; seeks land on the millisecond asked for. No Qt Multimedia type leaves this file.

#include <QObject>
#include <QUrl>

#include <memory>

class QWidget;

class MediaPlayback : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayback(QObject *parent = nullptr);
    ~MediaPlayback() override;

    // The view the video shows in (made once, for `parent`), with its full-screen toggle button.
    QWidget *view(QWidget *parent);

    // A new video replaces the current one (stopped until play()).
    void setSource(const QUrl &url);
    [[nodiscard]] QUrl source() const;
    void play();
    void pause();
    [[nodiscard]] bool isPlaying() const;

    // The position in the current video; 0 without one.
    [[nodiscard]] double position() const;
    // The current video's length; not a number while it is not known.
    [[nodiscard]] double duration() const;
    // Moves to a position of the current video.
    void seek(double seconds);

signals:
    // The current video played to its end.
    void endOfMedia();
    // The current video cannot be played.
    void failed(const QString &message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
