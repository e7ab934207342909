// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The page of the slide show: the page image fitted proportionally inside the view (centred, grey margins) with the
// pen strokes over it. Strokes are kept as stroke records in page coordinates, so they sit on the same spot of the
// page at any view size; their width is not scaled. In drawing mode mouse strokes become stroke records, and after
// each finished stroke the delegate gets every stroke of the page. Until a page image has a size, presses draw
// nothing and received strokes are kept until they can be placed. A page carries at most the drawing budget of
// SlideSync: received records are cut where it ends, and the pen stops there. The strokes are painted once into a
// layer (StrokeLayer), so that a repaint does not stroke them again.

#include "content/slides/SlideSync.h"
#include "content/slides/StrokeLayer.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class VLMPDFImageViewDelegate {
public:
    virtual ~VLMPDFImageViewDelegate();
    virtual void finishDrawWithLines(const QJsonArray &lines) = 0;
};

class VLMPDFImageView : public QWidget {
    Q_OBJECT
public:
    // Most points of received lines read on the main thread; more are read on a worker.
    static constexpr qsizetype kMainThreadPoints = 20000;

    explicit VLMPDFImageView(QWidget *parent = nullptr);

    void setDelegate(VLMPDFImageViewDelegate *delegate) { m_delegate = delegate; }

    // The shown image (an empty image shows only the grey background).
    void setImage(const QImage &image);
    [[nodiscard]] const QImage &image() const { return m_image; }

    [[nodiscard]] const QJsonArray &lines() const { return m_lines; }
    // Replaces the strokes with a received list and draws them (only the new ones when the list extends the
    // strokes shown).
    void setLines(const QJsonArray &lines);
    // Paints every stroke again for the current view and image size.
    void refreshLines();
    void removeAllLine();

    void setIsCanDraw(bool on);
    [[nodiscard]] bool isCanDraw() const { return m_isCanDraw; }
    void setLineWidth(int width) { m_lineWidth = width; }
    [[nodiscard]] int lineWidth() const { return m_lineWidth; }
    void setLineColor(const QColor &color) { m_lineColor = color; }
    [[nodiscard]] std::optional<QColor> lineColor() const { return m_lineColor; }
    void setImageSize(const QSize &size);
    [[nodiscard]] QSize imageSize() const { return m_imageSize; }
    void setIsFullScreen(bool on) { m_isFullScreen = on; }
    [[nodiscard]] bool isFullScreen() const { return m_isFullScreen; }
    // Called on a double click; the owner moves the view in or out of full screen.
    void setFullScreenToggle(std::function<void()> toggle) { m_toggleFullScreen = std::move(toggle); }

    // View point (y down from the top edge) to page coordinates and back, for a view and image size. None when the
    // image has no size.
    [[nodiscard]] static std::optional<QPointF> toPage(const QPointF &view, const QSizeF &viewSize,
                                                       const QSizeF &imageSize);
    [[nodiscard]] static std::optional<QPointF> toView(const QPointF &page, const QSizeF &viewSize,
                                                       const QSizeF &imageSize);
    [[nodiscard]] std::optional<QPointF> getAbsoluteLocationWith(const QPointF &view) const;
    [[nodiscard]] std::optional<QPointF> getRelativeLocationWith(const QPointF &page) const;

    // Strokes painted in the layer for the current view and image size (for tests and the benchmark).
    [[nodiscard]] qsizetype placedStrokeCount() const { return m_layer.paintedCount(); }
    // Every stroke of the page is read and painted in the layer, or none can be placed yet.
    [[nodiscard]] bool isLayerComplete() const { return !m_readingLines && m_layer.isComplete(); }
    // Where stroke i of the page shows in the view.
    [[nodiscard]] QPainterPath placedPath(qsizetype i) const;
    // The drawing the page holds, as the page budget counts it.
    [[nodiscard]] const SlideSync::DrawingLoad &drawingLoad() const { return m_load; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void addPoint(const QPointF &view);
    void placeLines();
    void applyDrawing(SlideSync::PageDrawing drawing);
    void updateLayerGeometry();
    [[nodiscard]] QRectF imageRect() const;

    VLMPDFImageViewDelegate *m_delegate = nullptr;
    QImage m_image;
    QJsonArray m_lines;
    // The received lines wait for an image size before they are read and cut to the budget; lines of more than
    // kMainThreadPoints points are read on a worker (m_reading counts the readings, so that only the last counts).
    bool m_linesPlaced = true;
    bool m_readingLines = false;
    quint64 m_reading = 0;
    SlideSync::DrawingLoad m_load;
    StrokeLayer m_layer;
    // The stroke being drawn: its record, and the same points as a stroke for painting and the budget.
    std::optional<QJsonObject> m_currentLine;
    SlideSync::Stroke m_currentStroke;
    SlideSync::DrawingLoad m_currentLoad;
    int m_lineWidth = 0;
    std::optional<QColor> m_lineColor;
    bool m_isCanDraw = false;
    bool m_isFullScreen = false;
    QSize m_imageSize;
    std::function<void()> m_toggleFullScreen;
};
