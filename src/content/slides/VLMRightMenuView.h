// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The presenter's pen toolbar (60 x 250 at the pane's right edge). Closed it shows the start button; open, the
// drawing panel: close, three pen widths (the chosen one marked), colour and clear. Each button reports an action
// to the delegate: 0 start, 1 close, 2 bold, 3 middle, 4 thin, 5 colour (with the colour), 6 clear.

#include <QColor>
#include <QWidget>

class QColorDialog;
class QToolButton;

class VLMRightMenuViewDelegate {
public:
    virtual ~VLMRightMenuViewDelegate();
    virtual void actionWithType(int type, const QColor &value) = 0;
};

class VLMRightMenuView : public QWidget {
    Q_OBJECT
public:
    enum Action { Start = 0, Close = 1, Bold = 2, Middle = 3, Thin = 4, Colour = 5, Clear = 6 };

    explicit VLMRightMenuView(QWidget *parent = nullptr);

    void setDelegate(VLMRightMenuViewDelegate *delegate) { m_delegate = delegate; }

    void startDrawBtnClick();
    void closeBtnClick();
    void boldLineBtnClick();
    void centerLineBtnClick();
    void thinLineBtnClick();
    void selectColorBtnClick();
    void clearBtnClick();
    // A colour chosen in the colour panel.
    void changeColor(const QColor &color);
    // Closes the drawing panel without reporting.
    void closeDraw();

    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] QToolButton *startBtn() const { return m_startBtn; }
    [[nodiscard]] QWidget *drawingView() const { return m_drawingView; }
    // The width button that carries the mark: Bold, Middle or Thin.
    [[nodiscard]] int markedWidth() const { return m_marked; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void report(int type, const QColor &value = QColor());
    void mark(int width);

    VLMRightMenuViewDelegate *m_delegate = nullptr;
    QToolButton *m_startBtn = nullptr;
    QWidget *m_drawingView = nullptr;
    QToolButton *m_widthBtns[3] = {};
    QToolButton *m_colorBtn = nullptr;
    QColorDialog *m_colorPanel = nullptr;
    int m_marked = Thin;
};
