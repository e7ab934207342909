// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMPDFImageView.h"

#include "content/slides/SlideSync.h"

#include <QMouseEvent>
#include <QPainter>

VLMPDFImageViewDelegate::~VLMPDFImageViewDelegate() = default;

VLMPDFImageView::VLMPDFImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pdfImageView"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VLMPDFImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void VLMPDFImageView::setLines(const QJsonArray &lines)
{
    m_lines = lines.size() > SlideSync::kMaxStrokes ? QJsonArray() : lines;
    if (lines.size() > SlideSync::kMaxStrokes)
        for (qsizetype i = 0; i < SlideSync::kMaxStrokes; ++i)
            m_lines.append(lines.at(i));
    refreshLines();
}

void VLMPDFImageView::refreshLines()
{
    m_paths.clear();
    m_layerDirty = true;
    if (m_imageSize.isEmpty()) {
        update();
        return; // kept until the image has a size
    }
    m_paths.reserve(m_lines.size());
    const QSizeF viewSize = size();
    for (const QJsonValue &record : std::as_const(m_lines)) {
        const auto stroke = SlideSync::strokeFrom(record);
        if (!stroke)
            continue;
        Placed placed;
        bool first = true;
        for (const QPointF &p : stroke->points) {
            const QPointF v = *toView(p, viewSize, m_imageSize);
            if (first)
                placed.path.moveTo(v);
            else
                placed.path.lineTo(v);
            first = false;
        }
        placed.pen = QPen(stroke->color, stroke->width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_paths.append(std::move(placed));
    }
    update();
}

void VLMPDFImageView::removeAllLine()
{
    m_paths.clear();
    m_layerDirty = true;
    m_lines = QJsonArray();
    m_currentLine.reset();
    m_currentPath = QPainterPath();
    update();
}

void VLMPDFImageView::setIsCanDraw(bool on)
{
    m_isCanDraw = on;
    if (!on) {
        m_currentLine.reset();
        m_currentPath = QPainterPath();
    }
}

void VLMPDFImageView::setImageSize(const QSize &size)
{
    m_imageSize = size;
    refreshLines();
}

namespace {

// The fitted image: scale s and the margins mx, my of the image shown proportionally inside the view.
struct Fit {
    double s;
    double mx;
    double my;
};

std::optional<Fit> fit(const QSizeF &viewSize, const QSizeF &imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || viewSize.isEmpty())
        return std::nullopt;
    const double s = std::min(viewSize.width() / imageSize.width(), viewSize.height() / imageSize.height());
    return Fit{s, (viewSize.width() - imageSize.width() * s) / 2, (viewSize.height() - imageSize.height() * s) / 2};
}

} // namespace

std::optional<QPointF> VLMPDFImageView::toPage(const QPointF &view, const QSizeF &viewSize, const QSizeF &imageSize)
{
    const auto f = fit(viewSize, imageSize);
    if (!f)
        return std::nullopt;
    return QPointF((view.x() - f->mx) / f->s, (view.y() - f->my) / f->s);
}

std::optional<QPointF> VLMPDFImageView::toView(const QPointF &page, const QSizeF &viewSize, const QSizeF &imageSize)
{
    const auto f = fit(viewSize, imageSize);
    if (!f)
        return std::nullopt;
    return QPointF(page.x() * f->s + f->mx, page.y() * f->s + f->my);
}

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
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (!m_image.isNull()) {
        const QRectF target =
            m_imageSize.isEmpty()
                ? QRectF(QPointF(), QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio))
                : imageRect();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
    if (m_layerDirty || m_layer.size() != size() * devicePixelRatioF()) {
        m_layer = QImage(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(devicePixelRatioF());
        m_layer.fill(Qt::transparent);
        QPainter layer(&m_layer);
        layer.setRenderHint(QPainter::Antialiasing);
        for (const Placed &placed : std::as_const(m_paths)) {
            layer.setPen(placed.pen);
            layer.drawPath(placed.path);
        }
        m_layerDirty = false;
    }
    painter.drawImage(QPointF(0, 0), m_layer);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_currentLine) {
        painter.setPen(m_currentPen);
        painter.drawPath(m_currentPath);
    }
}

void VLMPDFImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshLines();
}

void VLMPDFImageView::addPoint(const QPointF &view)
{
    const auto page = getAbsoluteLocationWith(view);
    if (!page || !m_currentLine)
        return;
    QJsonArray line = m_currentLine->value(QLatin1String("line")).toArray();
    if (line.size() >= SlideSync::kMaxPointsPerStroke)
        return;
    line.append(SlideSync::pointJson(*page));
    m_currentLine->insert(QStringLiteral("line"), line);
    if (m_currentPath.elementCount() == 0)
        m_currentPath.moveTo(view);
    else
        m_currentPath.lineTo(view);
    update();
}

void VLMPDFImageView::mousePressEvent(QMouseEvent *event)
{
    // Without an image size a press has no place on the page: nothing is drawn.
    if (!m_isCanDraw || event->button() != Qt::LeftButton || m_imageSize.isEmpty())
        return;
    m_currentLine = SlideSync::newStroke(m_lineWidth, m_lineColor);
    m_currentPath = QPainterPath();
    m_currentPen = QPen(m_lineColor.value_or(QColor(255, 0, 0)), m_lineWidth > 0 ? m_lineWidth : 2, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin);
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
    if (m_lines.size() < SlideSync::kMaxStrokes)
        m_lines.append(*m_currentLine);
    m_currentLine.reset();
    m_currentPath = QPainterPath();
    refreshLines();
    if (m_delegate)
        m_delegate->finishDrawWithLines(m_lines);
}

void VLMPDFImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    if (m_toggleFullScreen)
        m_toggleFullScreen();
}
