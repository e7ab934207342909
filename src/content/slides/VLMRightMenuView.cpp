// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMRightMenuView.h"

#include "core/tools/PlatformHelpers.h"
#include "core/ui/ButtonStyle.h"

#include <QColorDialog>
#include <QToolButton>
#include <QVBoxLayout>

VLMRightMenuViewDelegate::~VLMRightMenuViewDelegate() = default;

namespace {

const QSize kPicture(22, 22);

QToolButton *button(QWidget *parent, const QString &name, const QString &image, const QString &toolTip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ButtonStyle::picture(b, image, toolTip, kPicture);
    return b;
}

// A picture on a coloured box: the pen colour, the white of the eraser.
void colourBox(QToolButton *button, const QColor &colour)
{
    ButtonStyle::filled(button, colour, Qt::white, 5);
    button->setIconSize(kPicture);
}

} // namespace

VLMRightMenuView::VLMRightMenuView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rightMenuView"));
    m_startBtn = button(this, QStringLiteral("startBtn"), QStringLiteral("startDraw"), QStringLiteral("画笔"));
    PlatformHelpers::setStyleFragment(m_startBtn, QStringLiteral("round"),
                                      QStringLiteral("background: rgba(0,0,0,128); border: 1px solid white; "
                                                     "border-radius: 20px;"));
    connect(m_startBtn, &QToolButton::clicked, this, &VLMRightMenuView::startDrawBtnClick);

    m_drawingView = new QWidget(this);
    m_drawingView->setObjectName(QStringLiteral("drawingView"));
    m_drawingView->setAttribute(Qt::WA_StyledBackground);
    m_drawingView->setStyleSheet(QStringLiteral("#drawingView { background: rgba(0,0,0,128); "
                                                "border: 1px solid white; border-radius: 20px; }"));
    auto *column = new QVBoxLayout(m_drawingView);
    column->setContentsMargins(5, 0, 5, 10);
    column->setSpacing(10);
    QToolButton *close =
        button(m_drawingView, QStringLiteral("closeBtn"), QStringLiteral("closeDraw"), QStringLiteral("关闭画笔"));
    close->setFixedHeight(40);
    connect(close, &QToolButton::clicked, this, &VLMRightMenuView::closeBtnClick);
    column->addWidget(close);
    const QString widthImages[3] = {QStringLiteral("big"), QStringLiteral("center"), QStringLiteral("small")};
    const QString widthTips[3] = {QStringLiteral("粗线"), QStringLiteral("中线"), QStringLiteral("细线")};
    const QString widthNames[3] = {QStringLiteral("boldLineBtn"), QStringLiteral("centerLineBtn"),
                                   QStringLiteral("thinLineBtn")};
    void (VLMRightMenuView::*widthSlots[3])() = {&VLMRightMenuView::boldLineBtnClick,
                                                 &VLMRightMenuView::centerLineBtnClick,
                                                 &VLMRightMenuView::thinLineBtnClick};
    for (int i = 0; i < 3; ++i) {
        m_widthBtns[i] = button(m_drawingView, widthNames[i], widthImages[i], widthTips[i]);
        m_widthBtns[i]->setFixedHeight(30);
        connect(m_widthBtns[i], &QToolButton::clicked, this, widthSlots[i]);
        column->addWidget(m_widthBtns[i]);
    }
    m_colorBtn = button(m_drawingView, QStringLiteral("selectColorBtn"), QStringLiteral("selectColor"),
                        QStringLiteral("画笔颜色"));
    m_colorBtn->setFixedHeight(30);
    colourBox(m_colorBtn, QColor(255, 0, 0));
    connect(m_colorBtn, &QToolButton::clicked, this, &VLMRightMenuView::selectColorBtnClick);
    column->addWidget(m_colorBtn);
    QToolButton *clear =
        button(m_drawingView, QStringLiteral("clearBtn"), QStringLiteral("clearLLine"), QStringLiteral("清除笔迹"));
    clear->setFixedHeight(30);
    colourBox(clear, Qt::white);
    connect(clear, &QToolButton::clicked, this, &VLMRightMenuView::clearBtnClick);
    column->addWidget(clear);
    m_drawingView->hide();
    mark(Thin);
    resize(60, 250);
}

void VLMRightMenuView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_startBtn->setGeometry(10, (height() - 40) / 2, 40, 40);
    m_drawingView->setGeometry(10, 0, qMax(0, width() - 20), height());
}

void VLMRightMenuView::report(int type, const QColor &value)
{
    if (m_delegate)
        m_delegate->actionWithType(type, value);
}

void VLMRightMenuView::mark(int width)
{
    m_marked = width;
    for (int i = 0; i < 3; ++i)
        PlatformHelpers::setStyleFragment(
            m_widthBtns[i], QStringLiteral("mark"),
            Bold + i == width ? QStringLiteral("border: 2px solid rgb(0,148,140); border-radius: 15px;") : QString());
}

void VLMRightMenuView::startDrawBtnClick()
{
    m_drawingView->show();
    m_startBtn->hide();
    report(Start);
}

void VLMRightMenuView::closeBtnClick()
{
    closeDraw();
    report(Close);
}

void VLMRightMenuView::boldLineBtnClick()
{
    mark(Bold);
    report(Bold);
}

void VLMRightMenuView::centerLineBtnClick()
{
    mark(Middle);
    report(Middle);
}

void VLMRightMenuView::thinLineBtnClick()
{
    mark(Thin);
    report(Thin);
}

void VLMRightMenuView::selectColorBtnClick()
{
    if (!m_colorPanel) {
        m_colorPanel = new QColorDialog(this);
        m_colorPanel->setOption(QColorDialog::NoButtons);
        connect(m_colorPanel, &QColorDialog::currentColorChanged, this, &VLMRightMenuView::changeColor);
    }
    m_colorPanel->show();
    m_colorPanel->raise();
}

void VLMRightMenuView::changeColor(const QColor &color)
{
    colourBox(m_colorBtn, color);
    report(Colour, color);
}

void VLMRightMenuView::clearBtnClick()
{
    report(Clear);
}

void VLMRightMenuView::closeDraw()
{
    m_drawingView->hide();
    m_startBtn->show();
}

bool VLMRightMenuView::isOpen() const
{
    return !m_drawingView->isHidden();
}
