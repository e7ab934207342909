// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The page of the slide show: the page image fitted proportionally inside the view (centred, grey margins) with the
// pen strokes over it. Strokes are kept as stroke records in page coordinates, so they sit on the same spot of the
// page at any view size; their width is not scaled. In drawing mode mouse strokes become stroke records, and after
// each finished stroke the delegate gets every stroke of the page. Until a page image has a size, presses draw
// nothing and received strokes are kept until they can be placed.

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainterPath>
#include <QPen>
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
    explicit VLMPDFImageView(QWidget *parent = nullptr);

    void setDelegate(VLMPDFImageViewDelegate *delegate) { m_delegate = delegate; }

    // The shown image (an empty image shows only the grey background).
    void setImage(const QImage &image);
    [[nodiscard]] const QImage &image() const { return m_image; }

    [[nodiscard]] const QJsonArray &lines() const { return m_lines; }
    // Replaces the strokes with a received list and redraws them.
    void setLines(const QJsonArray &lines);
    // Rebuilds every stroke's path from `lines` for the current view and image size.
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

    // Strokes placed by the last redraw (for tests and the benchmark).
    [[nodiscard]] qsizetype placedStrokeCount() const { return m_paths.size(); }
    [[nodiscard]] const QPainterPath &placedPath(qsizetype i) const { return m_paths.at(i).path; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Placed {
        QPainterPath path;
        QPen pen;
    };
    void addPoint(const QPointF &view);
    [[nodiscard]] QRectF imageRect() const;

    VLMPDFImageViewDelegate *m_delegate = nullptr;
    QImage m_image;
    QJsonArray m_lines;
    QList<Placed> m_paths;
    // The placed strokes painted once into a layer, so that drawing a new stroke repaints only that stroke.
    QImage m_layer;
    bool m_layerDirty = true;
    std::optional<QJsonObject> m_currentLine;
    QPainterPath m_currentPath;
    QPen m_currentPen;
    int m_lineWidth = 0;
    std::optional<QColor> m_lineColor;
    bool m_isCanDraw = false;
    bool m_isFullScreen = false;
    QSize m_imageSize;
    std::function<void()> m_toggleFullScreen;
};
