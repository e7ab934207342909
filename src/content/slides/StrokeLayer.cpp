// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/StrokeLayer.h"

#include "core/tools/Background.h"

#include <QPainter>

#include <algorithm>

namespace {

// Keeps a picture of the strokes so that a repaint only has to draw one image. New strokes and a
// new geometry both lead to schedule(), which paints what is missing either at once or through
// startWorker(). m_painted says how many strokes from the front of m_strokes are in m_image, and
// m_imageGeometry says for which view and page they were painted. A worker gets copies only; its
// image enters the members in workerDone(), and only if the job is still the current one.
QImage emptyImage(const StrokeLayer::Geometry &geometry)
{
    QImage image(geometry.view * geometry.dpr, QImage::Format_ARGB32_Premultiplied);
    // The image has device pixels, yet painters on it keep using view coordinates: a view of 800
    // by 600 at ratio 2 gets 1600 by 1200 pixels.
    image.setDevicePixelRatio(geometry.dpr);
    image.fill(Qt::transparent);
    return image;
}

// Strokes [from, to) agree in both lists.
bool samePrefix(const QList<SlideSync::Stroke> &a, const QList<SlideSync::Stroke> &b, qsizetype to)
{
    // The sizes are compared first, since std::equal would otherwise read past the end of a
    // shorter list. With `to` 0 the lists agree whatever they hold.
    return to <= a.size() && to <= b.size() && std::equal(a.begin(), a.begin() + to, b.begin());
}

// How often a long stroke looks at its stop flag.
constexpr qsizetype kSegmentsBetweenChecks = 256;

} // namespace

std::optional<PageFit> PageFit::of(const QSizeF &viewSize, const QSizeF &imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || viewSize.isEmpty())
        return std::nullopt;
    // The smaller ratio lets the whole page fit. A page of 400 by 200 in a view of 800 by 600 has
    // ratios 2 and 3, so s is 2, mx is 0 and my is (600 - 400) / 2 = 100.
    const double s = std::min(viewSize.width() / imageSize.width(), viewSize.height() / imageSize.height());
    return PageFit{s, (viewSize.width() - imageSize.width() * s) / 2, (viewSize.height() - imageSize.height() * s) / 2};
}

StrokeLayer::StrokeLayer(QObject *parent) : QObject(parent)
{ }

StrokeLayer::~StrokeLayer()
{
    // The job shares ownership of its stop flag, so it can still read it after the layer is gone.
    cancelWorker();
}

void StrokeLayer::setStrokes(const QList<SlideSync::Stroke> &strokes)
{
    // A running job goes on if the new list begins with the strokes it is painting. Both
    // comparisons need the old list, so m_strokes is replaced only after them.
    if (m_busy && !samePrefix(strokes, m_strokes, m_jobTo))
        cancelWorker();
    if (!samePrefix(strokes, m_strokes, m_painted)) {
        // Other strokes than the ones painted: they must not stay on screen.
        m_image = QImage();
        m_painted = 0;
        emit changed();
    }
    m_strokes = strokes;
    schedule();
}

void StrokeLayer::append(const SlideSync::Stroke &stroke)
{
    m_strokes.append(stroke);
    // The presenter's own stroke was drawn as it went: it is painted in at once, whatever it costs.
    if (!m_busy && !m_image.isNull() && m_imageGeometry == m_geometry && m_painted == m_strokes.size() - 1) {
        // Only the new stroke is missing here, so m_painted is its index.
        paintStrokes(m_image, m_geometry, m_strokes, m_painted, m_strokes.size());
        m_painted = m_strokes.size();
        emit changed();
        return;
    }
    schedule();
}

void StrokeLayer::clear()
{
    // A job already finished but not yet delivered is dropped too, because workerDone() finds
    // m_busy false.
    cancelWorker();
    m_strokes.clear();
    m_image = QImage();
    m_painted = 0;
    emit changed();
}

void StrokeLayer::setGeometry(const Geometry &geometry)
{
    if (geometry == m_geometry)
        return;
    // The old image and its geometry stay, so that paint() can show it scaled meanwhile.
    cancelWorker();
    m_geometry = geometry;
    schedule();
}

bool StrokeLayer::isComplete() const
{
    return !m_geometry.isValid() || m_strokes.isEmpty() || paintedCount() == m_strokes.size();
}

void StrokeLayer::paint(QPainter &painter) const
{
    if (m_image.isNull() || !m_geometry.isValid())
        return;
    if (m_imageGeometry == m_geometry) {
        painter.drawImage(QPointF(0, 0), m_image);
        return;
    }
    // Painted for another size: moved and scaled with the page until the new image is ready.
    const auto before = PageFit::of(m_imageGeometry.view, m_imageGeometry.image);
    const auto now = PageFit::of(m_geometry.view, m_geometry.image);
    if (!before || !now)
        return;
    // The old view's corners go to page coordinates and from there into the new view. With a page
    // of 400 by 300 and a view shrinking from 800 by 600 to 400 by 300, the corner (800, 600)
    // becomes (400, 300) on the page and (400, 300) in the view.
    const QPointF topLeft = now->toView(before->toPage(QPointF(0, 0)));
    const QPointF bottomRight =
        now->toView(before->toPage(QPointF(m_imageGeometry.view.width(), m_imageGeometry.view.height())));
    painter.drawImage(QRectF(topLeft, bottomRight), m_image);
}

bool StrokeLayer::paintStroke(QPainter &painter, const PageFit &fit, const SlideSync::Stroke &stroke,
                              const std::atomic_bool *cancelled)
{
    painter.setPen(QPen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Segment by segment: with round caps and an opaque pen this looks the same as stroking the whole path, and
    // costs what its length does, where stroking a long path that crosses itself costs far more.
    QPointF previous = fit.toView(stroke.points.value(0));
    for (qsizetype k = 1; k < stroke.points.size(); ++k) {
        const QPointF next = fit.toView(stroke.points.at(k));
        painter.drawLine(previous, next);
        previous = next;
        // The flag is read after segments 256, 512 and so on, and once more at the end for shorter
        // strokes.
        if (cancelled && k % kSegmentsBetweenChecks == 0 && cancelled->load())
            return false;
    }
    return !cancelled || !cancelled->load();
}

bool StrokeLayer::paintStrokes(QImage &image, const Geometry &geometry, const QList<SlideSync::Stroke> &strokes,
                               qsizetype from, qsizetype to, const std::atomic_bool *cancelled)
{
    const auto fit = PageFit::of(geometry.view, geometry.image);
    if (!fit)
        return true;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = from; i < to; ++i)
        if (!paintStroke(painter, *fit, strokes.at(i), cancelled))
            return false;
    return true;
}

// Adds up the load from stroke `from` on at the view's scale, and stops at the first stroke that
// exceeds a limit, so a long list is not read to its end.
bool StrokeLayer::fitsMainThread(qsizetype from) const
{
    const auto fit = PageFit::of(m_geometry.view, m_geometry.image);
    if (!fit)
        return true;
    SlideSync::DrawingLoad load;
    for (qsizetype i = from; i < m_strokes.size(); ++i) {
        load += SlideSync::loadOf(m_strokes.at(i), fit->s);
        if (load.points > kMainThreadPoints || load.length > kMainThreadLength)
            return false;
    }
    return true;
}

void StrokeLayer::schedule()
{
    if (m_busy || !m_geometry.isValid())
        return; // a running job schedules again when it is done
    const bool current = !m_image.isNull() && m_imageGeometry == m_geometry;
    // An image for another geometry cannot be extended, so painting starts again from the first
    // stroke.
    const qsizetype from = current ? m_painted : 0;
    if (current && from == m_strokes.size())
        return;
    if (fitsMainThread(from)) {
        QImage image = current ? m_image : emptyImage(m_geometry);
        m_image = QImage(); // the image is painted in place, not copied
        paintStrokes(image, m_geometry, m_strokes, from, m_strokes.size());
        m_image = image;
        m_imageGeometry = m_geometry;
        m_painted = m_strokes.size();
        emit changed();
        return;
    }
    // The worker's painter detaches its copy of the image, so the one on screen stays as it is.
    startWorker(current ? m_image : QImage(), from);
}

void StrokeLayer::startWorker(QImage base, qsizetype from)
{
    // Each job has its own flag; lowering a shared one would set a cancelled job going again.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_busy = true;
    m_jobGeometry = m_geometry;
    // m_strokes may grow while the job runs, so the end of its range is kept for workerDone().
    m_jobTo = m_strokes.size();
    const quint64 job = ++m_job;
    Background::run<std::optional<QImage>>(
        this,
        [base, geometry = m_geometry, strokes = m_strokes, from, to = m_jobTo,
         cancel = m_cancel]() -> std::optional<QImage> {
            QImage image = base.isNull() ? emptyImage(geometry) : base;
            if (!paintStrokes(image, geometry, strokes, from, to, cancel.get()) || cancel->load())
                return std::nullopt;
            return image;
        },
        [this, job](std::optional<QImage> image) { workerDone(job, std::move(image)); });
}

void StrokeLayer::workerDone(quint64 job, std::optional<QImage> image)
{
    if (!m_busy || job != m_job || !image)
        return; // a job that was given up
    m_busy = false;
    m_image = std::move(*image);
    // Geometry and count are those the job began with, not the present ones.
    m_imageGeometry = m_jobGeometry;
    m_painted = m_jobTo;
    emit changed();
    schedule(); // strokes that came meanwhile
}

// Does not wait for the worker: clearing m_busy lets the next job start at once, and the old one's
// result is refused.
void StrokeLayer::cancelWorker()
{
    if (!m_busy)
        return;
    m_cancel->store(true);
    m_busy = false;
}
