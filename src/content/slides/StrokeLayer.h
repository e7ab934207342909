// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The pen strokes of a page painted once into an image the size of the view, so that a repaint of the view only
// copies that image. Strokes added after the ones already painted (a finished stroke, a record that extends the
// last one) are painted into the image as they come; a change of view or page size, or a record that replaces the
// strokes, paints the whole image again. Work of a few milliseconds is done at once on the main thread; more is
// painted on a worker thread, and the image is swapped in when it is done. Until then the previous image is shown,
// moved with the page when only the size changed.

#include "content/slides/SlideSync.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <memory>
#include <optional>

class QPainter;

// How a page image is fitted proportionally inside a view: the scale s and the margins mx, my (one of them 0).
struct PageFit {
    double s = 1;
    double mx = 0;
    double my = 0;

    // None when either size is empty.
    [[nodiscard]] static std::optional<PageFit> of(const QSizeF &viewSize, const QSizeF &imageSize);
    [[nodiscard]] QPointF toView(const QPointF &page) const { return {page.x() * s + mx, page.y() * s + my}; }
    [[nodiscard]] QPointF toPage(const QPointF &view) const { return {(view.x() - mx) / s, (view.y() - my) / s}; }
};

class StrokeLayer : public QObject {
    Q_OBJECT
public:
    // Where the strokes are painted: the view's size and pixel ratio and the page image's size.
    struct Geometry {
        QSize view;
        QSize image;
        qreal dpr = 1;
        bool operator==(const Geometry &) const = default;
        [[nodiscard]] bool isValid() const { return !view.isEmpty() && !image.isEmpty() && dpr > 0; }
    };

    // The most drawing work (as SlideSync::loadOf counts it, at the view's scale) painted at once on the main
    // thread; more goes to the worker.
    static constexpr double kMainThreadPoints = 2000;
    static constexpr double kMainThreadLength = 20000;

    explicit StrokeLayer(QObject *parent = nullptr);
    ~StrokeLayer() override;

    [[nodiscard]] const QList<SlideSync::Stroke> &strokes() const { return m_strokes; }
    // Replaces the strokes; when the strokes painted so far begin the new list, only the rest is painted.
    void setStrokes(const QList<SlideSync::Stroke> &strokes);
    void append(const SlideSync::Stroke &stroke);
    void clear();
    void setGeometry(const Geometry &geometry);
    [[nodiscard]] const Geometry &geometry() const { return m_geometry; }

    // Paints the layer into a painter on the view.
    void paint(QPainter &painter) const;
    // Strokes in the image at the current geometry.
    [[nodiscard]] qsizetype paintedCount() const { return m_imageGeometry == m_geometry ? m_painted : 0; }
    // Every stroke is in the image at the current geometry (or there is nothing to paint).
    [[nodiscard]] bool isComplete() const;

    // Paints one stroke (antialiasing is the painter's); false when `cancelled` stopped it first.
    static bool paintStroke(QPainter &painter, const PageFit &fit, const SlideSync::Stroke &stroke,
                            const std::atomic_bool *cancelled = nullptr);
    // Paints strokes [from, to) into `image` (sized for the geometry); false when `cancelled` stopped it first.
    static bool paintStrokes(QImage &image, const Geometry &geometry, const QList<SlideSync::Stroke> &strokes,
                             qsizetype from, qsizetype to, const std::atomic_bool *cancelled = nullptr);

signals:
    // The image changed: the view repaints.
    void changed();

private:
    void schedule();
    void startWorker(QImage base, qsizetype from);
    void workerDone(quint64 job, std::optional<QImage> image);
    void cancelWorker();
    [[nodiscard]] bool fitsMainThread(qsizetype from) const;

    QList<SlideSync::Stroke> m_strokes;
    Geometry m_geometry;
    QImage m_image;
    Geometry m_imageGeometry;
    qsizetype m_painted = 0; // strokes in m_image, in order

    // The worker's job: the strokes it paints up to, and its flag to stop.
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_job = 0;
    Geometry m_jobGeometry;
    qsizetype m_jobTo = 0;
    bool m_busy = false;
};
