// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VLMCaptureSourceWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kThumbnailSize(300, 300);
constexpr QSize kIconSize(128, 128);
constexpr QSize kItemSize(160, 160);
constexpr int kInset = 8;
constexpr int kSpacing = 10;

} // namespace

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
    : QWidget(parent, Qt::Sheet)
    , m_client(client)
{
    setObjectName(QStringLiteral("VLMCaptureSourceWindowController"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    m_sections = split(m_client.getScreenCaptureSources(kThumbnailSize, kIconSize));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Screen"), this));
    m_screenGrid = makeGrid(m_sections.screenList, 0);
    layout->addWidget(m_screenGrid);
    layout->addWidget(new QLabel(QStringLiteral("Window"), this));
    m_windowGrid = makeGrid(m_sections.windowList, 1);
    layout->addWidget(m_windowGrid);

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
    grid->setIconSize(kItemSize - QSize(0, 30));
    grid->setSpacing(kSpacing);
    grid->setContentsMargins(kInset, kInset, kInset, kInset);
    for (const av::ScreenCaptureSource &source : sources) {
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(source.thumbnail)), source.name, grid);
        item->setSizeHint(kItemSize);
    }
    connect(grid, &QListWidget::itemActivated, this,
            [this, grid, section](QListWidgetItem *item) { selectItem(section, grid->row(item)); });
    return grid;
}

void VLMCaptureSourceWindowController::beginSheet(QWidget *parentWindow)
{
    if (parentWindow) {
        setParent(parentWindow, Qt::Sheet);
        setWindowModality(Qt::WindowModal);
        setGeometry(parentWindow->geometry());
    }
    show();
    raise();
}

void VLMCaptureSourceWindowController::selectItem(int section, int row)
{
    const QList<av::ScreenCaptureSource> &list = section == 0 ? m_sections.screenList : m_sections.windowList;
    if (row < 0 || row >= list.size() || !m_onSelectSource)
        return;
    m_onSelectSource(list.at(row));
}

void VLMCaptureSourceWindowController::endScreenShare()
{
    if (m_onSelectSource)
        m_onSelectSource(std::nullopt);
}

void VLMCaptureSourceWindowController::onClose()
{
    close();
}
