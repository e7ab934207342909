// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VLMCaptureSourceWindowController.h"

#include "platform/av/WindowSources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Reads the client's sources once, splits them into screens and windows, and shows each list in a
// grid painted by a custom delegate. A row in a grid equals an index in its list, and that is how
// a click or activation finds its source: makeGrid's handler passes section and row to selectItem,
// which calls the stored callback. The lists must therefore stay unchanged while the grids exist.
// Choosing a source does not close the sheet; that is left to whoever set the callback.
constexpr QSize kThumbnailSize(300, 300);
constexpr QSize kIconSize(128, 128);
constexpr QSize kItemSize(160, 160);
constexpr int kInset = 8;
constexpr int kSpacing = 10;
constexpr int kPadding = 6;
constexpr int kTitleHeight = 24;
constexpr int kTitleIcon = 20;
constexpr int kIconRole = Qt::UserRole + 1;

// One source: its thumbnail fitted into the upper part, and below it the source's icon beside its name.
class CaptureSourceItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return kItemSize; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // initStyleOption has just filled in the name and icon. Emptying them leaves the style
        // only the background and selection to draw, as both are painted by hand further down.
        opt.text.clear();
        opt.icon = QIcon();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

        // The view uses one painter for many items, so the render hint and pens set here must be
        // undone by restore() before the next item is drawn.
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // For a 160 × 160 item the box is 148 × 148 and the picture area 148 × 124; a 300 × 150
        // thumbnail then fits as 148 × 74.
        const QRect box = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        const QRect pictureArea(box.left(), box.top(), box.width(), box.height() - kTitleHeight);
        // A role without a pixmap yields a null one, which the branches below use to choose
        // between thumbnail, icon and nothing.
        const QPixmap thumbnail = index.data(Qt::DecorationRole).value<QPixmap>();
        const QPixmap icon = index.data(kIconRole).value<QPixmap>();
        if (!thumbnail.isNull()) {
            // Standing on the name: the names of a row keep one line whatever the pictures' shapes.
            const QSize fitted = thumbnail.size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
            QRect picture(QPoint(), fitted);
            picture.moveCenter(pictureArea.center());
            // Has to follow moveCenter: it changes the vertical position only, so the horizontal
            // centring stays.
            picture.moveBottom(pictureArea.bottom() - 2);
            painter->drawPixmap(picture, thumbnail);
            painter->setPen(opt.palette.color(QPalette::Mid));
            // A one-pixel outline reaches one pixel past the rectangle's size to the right and
            // below; the smaller rectangle keeps it on the picture's edge.
            painter->drawRect(picture.adjusted(0, 0, -1, -1));
        } else if (!icon.isNull()) {
            // Nothing of the contents could be read: the icon stands for the source.
            QRect picture(QPoint(), QSize(64, 64).scaled(pictureArea.size(), Qt::KeepAspectRatio));
            picture.moveCenter(pictureArea.center());
            painter->drawPixmap(picture, icon);
        }

        QRect title(box.left(), pictureArea.bottom() + 1, box.width(), kTitleHeight);
        if (!icon.isNull()) {
            const QRect iconRect(title.left(), title.center().y() - kTitleIcon / 2, kTitleIcon, kTitleIcon);
            painter->drawPixmap(iconRect, icon);
            // Moves the left edge only, so the width shrinks with it: 148 becomes 124 after a
            // 20-pixel icon and its gap, and the name is elided to that.
            title.setLeft(iconRect.right() + 5);
        }
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            title, Qt::AlignLeft | Qt::AlignVCenter,
            opt.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, title.width()));
        painter->restore();
    }
};

} // namespace

// Copies each source into the list of its type in one pass. Screen A, window B, screen C give the
// lists A, C and B, so section 0, row 1 later means C.
VLMCaptureSourceWindowController::Sections
VLMCaptureSourceWindowController::split(const QList<av::ScreenCaptureSource> &sources)
{
    Sections sections;
    for (const av::ScreenCaptureSource &source : sources) {
        if (source.type == av::ScreenCaptureSource::Screen)
            sections.screenList.append(source);
        else if (source.type == av::ScreenCaptureSource::Window)
            sections.windowList.append(source);
    }
    return sections;
}

VLMCaptureSourceWindowController::VLMCaptureSourceWindowController(av::CloudAvClient &client, QWidget *parent)
    : QWidget(parent, Qt::Sheet), m_client(client)
{
    setObjectName(QStringLiteral("VLMCaptureSourceWindowController"));
    setWindowTitle(tr("选择共享内容"));
    setWindowModality(Qt::WindowModal);
    // close() also schedules the sheet's deletion, so it must live on the heap and no plain
    // pointer to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before the grids are made, since they are filled from these lists.
    m_sections = split(m_client.getScreenCaptureSources(kThumbnailSize, kIconSize));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("屏幕"), this));
    // The section number has to match the list, because selectItem goes by it alone. The height
    // fixed next is 160 + 10 + 2 × 8 = 186 pixels.
    m_screenGrid = makeGrid(m_sections.screenList, 0);
    // One row of screens; the windows take the rest of the sheet.
    m_screenGrid->setFixedHeight(kItemSize.height() + kSpacing + 2 * kInset);
    layout->addWidget(m_screenGrid);
    layout->addWidget(new QLabel(tr("窗口"), this));
    m_windowNote = new QLabel(av::canCaptureWindows() ? tr("没有可共享的窗口")
                                                      : tr("当前桌面（Wayland）不允许共享单个窗口，只能共享整个屏幕"),
                              this);
    m_windowNote->setObjectName(QStringLiteral("windowNote"));
    m_windowNote->setWordWrap(true);
    m_windowNote->setVisible(m_sections.windowList.isEmpty());
    layout->addWidget(m_windowNote);
    m_windowGrid = makeGrid(m_sections.windowList, 1);
    // An empty section shows only its note; the buttons stay at the bottom of the sheet.
    m_windowGrid->setVisible(!m_sections.windowList.isEmpty());
    // With stretch factor 1 the visible grid takes the spare height; when it is hidden, the
    // stretch added after it takes that height instead.
    layout->addWidget(m_windowGrid, 1);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    auto *end = new QPushButton(tr("结束共享"), this);
    auto *close = new QPushButton(tr("关闭"), this);
    connect(end, &QPushButton::clicked, this, &VLMCaptureSourceWindowController::endScreenShare);
    connect(close, &QPushButton::clicked, this, &VLMCaptureSourceWindowController::onClose);
    buttons->addStretch();
    buttons->addWidget(end);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

QListWidget *VLMCaptureSourceWindowController::makeGrid(const QList<av::ScreenCaptureSource> &sources, int section)
{
    auto *grid = new QListWidget(this);
    grid->setViewMode(QListView::IconMode);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setGridSize(kItemSize + QSize(kSpacing, kSpacing));
    grid->setSpacing(kSpacing);
    grid->setContentsMargins(kInset, kInset, kInset, kInset);
    // The view does not take ownership of a delegate, so the grid is made its parent.
    grid->setItemDelegate(new CaptureSourceItemDelegate(grid));
    for (const av::ScreenCaptureSource &source : sources) {
        // Passing the grid appends the item and gives it to the grid, which keeps rows in the
        // order of the sources.
        auto *item = new QListWidgetItem(source.name, grid);
        item->setData(Qt::DecorationRole, QPixmap::fromImage(source.thumbnail));
        item->setData(kIconRole, QPixmap::fromImage(source.icon));
        item->setToolTip(source.name);
        item->setSizeHint(kItemSize);
    }
    // A click chooses, as does Return (activation). Once the caller has closed the sheet on the first, the other
    // signal of the same gesture (styles that also activate on a single click) is not a second choice.
    auto choose = [this, grid, section](QListWidgetItem *item) {
        if (isVisible())
            selectItem(section, grid->row(item));
    };
    connect(grid, &QListWidget::itemClicked, this, choose);
    connect(grid, &QListWidget::itemActivated, this, choose);
    return grid;
}

void VLMCaptureSourceWindowController::beginSheet(QWidget *parentWindow)
{
    if (parentWindow) {
        // Reparenting hides a widget and replaces its window flags, so the sheet flag is passed
        // again and show() has to come afterwards.
        setParent(parentWindow, Qt::Sheet);
        setWindowModality(Qt::WindowModal);
        setGeometry(parentWindow->geometry());
    }
    show();
    raise();
}

// Section 0 means the screens and any other number the windows. A row outside the list, such as
// the -1 of an unknown item, is ignored, as is a choice made before a callback is set.
void VLMCaptureSourceWindowController::selectItem(int section, int row)
{
    const QList<av::ScreenCaptureSource> &list = section == 0 ? m_sections.screenList : m_sections.windowList;
    if (row < 0 || row >= list.size() || !m_onSelectSource)
        return;
    m_onSelectSource(list.at(row));
}

// An empty optional tells the callback to end sharing rather than switch the source; the sheet
// itself stays open.
void VLMCaptureSourceWindowController::endScreenShare()
{
    if (m_onSelectSource)
        m_onSelectSource(std::nullopt);
}

void VLMCaptureSourceWindowController::onClose()
{
    close();
}
