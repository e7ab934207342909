// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMPDFImageView.h"

#include "content/slides/SlideSync.h"
#include "core/tools/Background.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

// Shows a page image with its pen strokes on top and turns mouse drags into new stroke records.
// Records given to setLines() wait in m_lines until the image size is known; placeLines() then has
// them read and cut to the page budget, and applyDrawing() hands the strokes to m_layer. The
// stroke under the pen is held twice, as a record in m_currentLine and ready to draw in
// m_currentStroke, and joins the finished ones on release. m_reading numbers the readings, so that
// a late worker result cannot replace newer lines.
VLMPDFImageViewDelegate::~VLMPDFImageViewDelegate() = default;

VLMPDFImageView::VLMPDFImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pdfImageView"));
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background with this attribute, so paintEvent() must cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_layer, &StrokeLayer::changed, this, qOverload<>(&QWidget::update));
}

void VLMPDFImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void VLMPDFImageView::setLines(const QJsonArray &lines)
{
    // A list within the limit is shared as it is; a longer one is rebuilt from its first 10000
    // records.
    m_lines = lines.size() > SlideSync::kMaxStrokes ? QJsonArray() : lines;
    if (lines.size() > SlideSync::kMaxStrokes)
        for (qsizetype i = 0; i < SlideSync::kMaxStrokes; ++i)
            m_lines.append(lines.at(i));
    m_linesPlaced = false;
    placeLines();
}

namespace {

// The points a list of stroke records holds, counted without reading them.
qsizetype pointCount(const QJsonArray &lines)
{
    qsizetype points = 0;
    const qsizetype records = std::min(lines.size(), SlideSync::kMaxStrokes);
    // A record that is no object or has no "line" array counts as 0 points.
    for (qsizetype r = 0; r < records; ++r)
        points += lines.at(r).toObject().value(QLatin1String("line")).toArray().size();
    return points;
}

} // namespace

void VLMPDFImageView::placeLines()
{
    if (m_linesPlaced || m_imageSize.isEmpty())
        return; // kept until the image has a size
    m_linesPlaced = true;
    // Raised for short lists too, so that a worker still reading older lines finds its number
    // outdated.
    const quint64 reading = ++m_reading;
    if (pointCount(m_lines) <= kMainThreadPoints) {
        m_readingLines = false;
        applyDrawing(SlideSync::pageDrawing(m_lines, m_imageSize));
        return;
    }
    // Many points: read and cut on a worker; what shows stays until then.
    m_readingLines = true;
    Background::run<SlideSync::PageDrawing>(
        this, [lines = m_lines, size = m_imageSize] { return SlideSync::pageDrawing(lines, size); },
        [this, reading, size = m_imageSize](SlideSync::PageDrawing drawing) {
            if (reading != m_reading)
                return; // other lines came meanwhile
            m_readingLines = false;
            // The cut depends on the page size. setImageSize() cannot start a new reading while
            // m_linesPlaced is true, so a change during the reading is caught here.
            if (size != m_imageSize) {
                m_linesPlaced = false; // read again for the page's new size
                placeLines();
                return;
            }
            applyDrawing(std::move(drawing));
        });
}

void VLMPDFImageView::applyDrawing(SlideSync::PageDrawing drawing)
{
    // The records are replaced by those that survived the cut, so that m_lines and the layer hold
    // the same strokes and the delegate is given what is shown.
    m_lines = std::move(drawing.lines);
    m_load = drawing.load;
    // The geometry comes before the strokes, or they would first be painted for the old size.
    updateLayerGeometry();
    m_layer.setStrokes(drawing.strokes);
}

void VLMPDFImageView::refreshLines()
{
    // A fresh layer: the strokes are painted again from the first.
    const QList<SlideSync::Stroke> strokes = m_layer.strokes();
    // `strokes` has to be a copy, since strokes() refers to the very list emptied here.
    m_layer.clear();
    updateLayerGeometry();
    m_layer.setStrokes(strokes);
}

void VLMPDFImageView::updateLayerGeometry()
{
    m_layer.setGeometry({size(), m_imageSize, devicePixelRatioF()});
}

// The outline of stroke i of the layer in view coordinates; empty when there is no such stroke or
// no image size.
QPainterPath VLMPDFImageView::placedPath(qsizetype i) const
{
    QPainterPath path;
    const auto fit = PageFit::of(size(), m_imageSize);
    if (!fit || i < 0 || i >= m_layer.strokes().size())
        return path;
    const QList<QPointF> &points = m_layer.strokes().at(i).points;
    path.moveTo(fit->toView(points.value(0)));
    for (qsizetype k = 1; k < points.size(); ++k)
        path.lineTo(fit->toView(points.at(k)));
    return path;
}

void VLMPDFImageView::removeAllLine()
{
    // Without this a reading still under way would bring the removed lines back.
    ++m_reading;
    m_readingLines = false;
    m_layer.clear();
    m_lines = QJsonArray();
    m_linesPlaced = true;
    m_load = {};
    m_currentLine.reset();
    m_currentStroke = {};
    update();
}

// Switching the pen off drops the unfinished stroke: it is not added to m_lines, and the release
// that follows does not reach the delegate.
void VLMPDFImageView::setIsCanDraw(bool on)
{
    m_isCanDraw = on;
    if (!on) {
        m_currentLine.reset();
        m_currentStroke = {};
        update();
    }
}

void VLMPDFImageView::setImageSize(const QSize &size)
{
    m_imageSize = size;
    updateLayerGeometry();
    // Lines that came before the image had a size are read now.
    placeLines();
}

std::optional<QPointF> VLMPDFImageView::toPage(const QPointF &view, const QSizeF &viewSize, const QSizeF &imageSize)
{
    const auto fit = PageFit::of(viewSize, imageSize);
    if (!fit)
        return std::nullopt;
    // For a page of 400 by 200 in a view of 800 by 600 (scale 2, top margin 100), the view point
    // (200, 300) becomes (100, 100) on the page.
    return fit->toPage(view);
}

std::optional<QPointF> VLMPDFImageView::toView(const QPointF &page, const QSizeF &viewSize, const QSizeF &imageSize)
{
    const auto fit = PageFit::of(viewSize, imageSize);
    if (!fit)
        return std::nullopt;
    return fit->toView(page);
}

// From view to page coordinates, which stay the same when the window is resized;
// getRelativeLocationWith() goes the other way.
std::optional<QPointF> VLMPDFImageView::getAbsoluteLocationWith(const QPointF &view) const
{
    return toPage(view, size(), m_imageSize);
}

std::optional<QPointF> VLMPDFImageView::getRelativeLocationWith(const QPointF &page) const
{
    return toView(page, size(), m_imageSize);
}

QRectF VLMPDFImageView::imageRect() const
{
    const auto topLeft = toView(QPointF(0, 0), size(), m_imageSize);
    const auto bottomRight = toView(QPointF(m_imageSize.width(), m_imageSize.height()), size(), m_imageSize);
    if (!topLeft || !bottomRight)
        return {};
    return QRectF(*topLeft, *bottomRight);
}

void VLMPDFImageView::paintEvent(QPaintEvent *)
{
    if (!qFuzzyCompare(devicePixelRatioF(), m_layer.geometry().dpr))
        updateLayerGeometry(); // moved to a screen of another pixel ratio
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (!m_image.isNull()) {
        // Until the page size is known, the picture is fitted by its own proportions from the top
        // left corner; afterwards it takes the rectangle the strokes are placed by.
        const QRectF target =
            m_imageSize.isEmpty()
                ? QRectF(QPointF(), QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio))
                : imageRect();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
    m_layer.paint(painter);
    // The unfinished stroke is not in the layer yet, so it is drawn anew over it at each repaint.
    if (m_currentLine) {
        if (const auto fit = PageFit::of(size(), m_imageSize)) {
            painter.setRenderHint(QPainter::Antialiasing);
            StrokeLayer::paintStroke(painter, *fit, m_currentStroke);
        }
    }
}

void VLMPDFImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayerGeometry();
}

// Adds a point to both forms of the current stroke if the budget allows. A refused point leaves no
// trace, so the next one is measured from the last point accepted.
void VLMPDFImageView::addPoint(const QPointF &view)
{
    const auto page = getAbsoluteLocationWith(view);
    if (!page || !m_currentLine || m_currentStroke.points.size() >= SlideSync::kMaxPointsPerStroke)
        return;
    // The pen stops where the page's drawing budget ends.
    SlideSync::DrawingLoad more{SlideSync::pointWeight(m_currentStroke.width), 0};
    // The first point has no length. On a page of 1200 by 900 the diagonal is 1500, so the
    // reference scale is 1 and a move of 30 page units counts as 30 times the length weight.
    if (!m_currentStroke.points.isEmpty())
        more.length = QLineF(m_currentStroke.points.last(), *page).length() * SlideSync::referenceScale(m_imageSize)
                      * SlideSync::lengthWeight(m_currentStroke.width);
    // m_load holds the finished strokes, m_currentLoad the one under the pen.
    SlideSync::DrawingLoad total = m_load;
    total += m_currentLoad;
    total += more;
    if (!total.fitsPage())
        return;
    m_currentLoad += more;
    // value() returns a copy, so the longer array has to be inserted again.
    QJsonArray line = m_currentLine->value(QLatin1String("line")).toArray();
    line.append(SlideSync::pointJson(*page));
    m_currentLine->insert(QStringLiteral("line"), line);
    m_currentStroke.points.append(*page);
    update();
}

void VLMPDFImageView::mousePressEvent(QMouseEvent *event)
{
    // Without an image size a press has no place on the page: nothing is drawn.
    if (!m_isCanDraw || event->button() != Qt::LeftButton || m_imageSize.isEmpty())
        return;
    m_currentLine = SlideSync::newStroke(m_lineWidth, m_lineColor);
    // Colour and width fall back to red and 2 as in newStroke(), so that the stroke looks here as
    // its record says.
    m_currentStroke = {m_lineColor.value_or(QColor(255, 0, 0)), double(m_lineWidth > 0 ? m_lineWidth : 2), {}};
    m_currentLoad = {};
    // The press itself gives the first point.
    addPoint(event->position());
}

void VLMPDFImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_currentLine)
        addPoint(event->position());
}

void VLMPDFImageView::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_currentLine)
        return;
    // A stroke that got no point (the page's budget is spent) is not added.
    if (m_lines.size() < SlideSync::kMaxStrokes && !m_currentStroke.points.isEmpty()) {
        m_lines.append(*m_currentLine);
        m_load += m_currentLoad;
        if (m_readingLines) {
            m_linesPlaced = false; // the lines being read lack this stroke: read them again with it
            // This outdates the running reading; the new one also replaces m_load with the load of
            // all strokes it keeps.
            placeLines();
        } else {
            m_layer.append(m_currentStroke);
        }
    }
    // The pen state is reset before the delegate is called, so a call back into the view finds no
    // stroke in progress.
    m_currentLine.reset();
    m_currentStroke = {};
    m_currentLoad = {};
    update();
    if (m_delegate)
        m_delegate->finishDrawWithLines(m_lines);
}

void VLMPDFImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    if (m_toggleFullScreen)
        m_toggleFullScreen();
}
