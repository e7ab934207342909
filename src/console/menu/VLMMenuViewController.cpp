// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/menu/VLMMenuViewController.h"

#include "core/session/PZSingleton.h"
#include "core/ui/ImageView.h"
#include "core/ui/RemoteImage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shows the side menu: the user's avatar and name, a row for each menu item, and a connection
// quality icon with a popover. viewDidLoad fills the view from the session and the live, and
// updateMenu rebuilds the role from them and lets VLMMenuItems adjust m_dataAry. That list is the
// source for the rows: changes go there first, and reloadData then copies them into the cells. A
// click travels from the cell through selectRow to the delegate, and the quality icon follows the
// last round-trip time and the connection state.
constexpr int kAvatarSize = 48;
constexpr int kLabelHeight = 17;
const QColor kMenuColor(48, 54, 68);
const QColor kSelectedLabel(0, 148, 140);

constexpr int kItemImage = 28;

// An unknown name gives an empty text, with which Qt shows no tooltip.
QString toolTipFor(const QString &itemName)
{
    if (itemName == QLatin1String("user"))
        return QStringLiteral("在线用户");
    if (itemName == QLatin1String("ppt"))
        return QStringLiteral("资料");
    if (itemName == QLatin1String("seting"))
        return QStringLiteral("设置");
    return {};
}

} // namespace

VLMMenuViewControllerDelegate::~VLMMenuViewControllerDelegate() = default;

// ---- row ----------------------------------------------------------------------------------------------------------

VLMMenuCellView::VLMMenuCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMMenuCellView"));
    // Needed for the row to paint the Window colour that setModel changes with the selection.
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    m_imageView = new ImageView(this);
    m_imageView->setFixedSize(kItemImage, kItemImage);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    column->addWidget(m_imageView, 0, Qt::AlignHCenter);
    column->addWidget(m_label);
}

// Cells are reused for other items, so each call sets the text, height, image, tooltip and colours
// anew and nothing of the former item stays.
void VLMMenuCellView::setModel(const VLMMenuCellModel &model)
{
    m_model = model;
    m_label->setText(model.labelTxt);
    // An item without a label gives up the label's height, so its row is shorter; "user" keeps 17
    // pixels for the count.
    m_labelHieght = model.labelTxt.isEmpty() ? 0 : kLabelHeight;
    m_label->setFixedHeight(m_labelHieght);
    m_shownImage = model.isSelected ? model.selectedImageName : model.imageName;
    m_imageView->setImageName(m_shownImage);
    setToolTip(toolTipFor(model.itemName));
    QPalette p = palette();
    // An unselected row is transparent and lets the menu's dark colour through.
    p.setColor(QPalette::Window, model.isSelected ? QColor(Qt::white) : QColor(Qt::transparent));
    p.setColor(QPalette::WindowText, model.isSelected ? kSelectedLabel : QColor(Qt::white));
    setPalette(p);
    m_label->setPalette(p);
}

void VLMMenuCellView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Fires on the press, for any mouse button, without waiting for the release.
    emit clicked();
}

// ---- menu ---------------------------------------------------------------------------------------------------------

VLMMenuViewController::VLMMenuViewController(LiveContext &live, UserSession &session, QWidget *parent)
    : QWidget(parent), m_live(live), m_session(session)
{
    setObjectName(QStringLiteral("VLMMenuViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kMenuColor);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(6);
    m_avatarImageView = new QLabel(this);
    m_avatarImageView->setObjectName(QStringLiteral("avatarImageView"));
    m_avatarImageView->setFixedSize(kAvatarSize, kAvatarSize);
    m_avatarImageView->setScaledContents(true);
    m_avatarImageView->setStyleSheet(QStringLiteral("border-radius: 24px;"));
    column->addWidget(m_avatarImageView, 0, Qt::AlignHCenter);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    // A nickname that contains markup is shown as typed; by default a QLabel may detect it as rich
    // text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_nameLabel);
    // The rows get a layout of their own, so that reloadData can append cells without moving the
    // name above or the icon below.
    m_tableview = new QVBoxLayout;
    m_tableview->setSpacing(0);
    column->addLayout(m_tableview);
    // Takes up the spare height and so keeps the quality icon at the bottom.
    column->addStretch(1);
    m_quality = new VLMQualityView(this);
    m_quality->setDelegate(this);
    // Stays hidden until viewDidLoad knows whether the live uses the cloud path.
    m_quality->hide();
    column->addWidget(m_quality, 0, Qt::AlignHCenter);
}

void VLMMenuViewController::viewDidLoad()
{
    const auto &user = m_session.usermodel();
    m_nameLabel->setText(user ? user->nickname : QString());
    const QString avatar = user ? user->avatar : QString();
    const QPixmap placeholder = RemoteImage::defaultAvatar(m_avatarImageView->size());
    if (avatar.isEmpty())
        m_avatarImageView->setPixmap(placeholder);
    else if (avatar.contains(QLatin1String("http://")))
        RemoteImage::load(m_avatarImageView, avatar, placeholder);
    else
        RemoteImage::load(m_avatarImageView, m_session.getCDNURLWithURL(avatar), placeholder);

    // VLMMenuItems::update keeps items it finds, so the list is emptied first to get the initial
    // order and selection back.
    m_dataAry.clear();
    updateMenu();
    const auto &detail = m_live.liveInfo();
    // Without a live detail the icon is hidden as well.
    m_quality->setVisible(detail && detail->setupview.usesCloudPath());
}

// To be called again when a role, the stage state or the live's switch changes, as nothing here
// watches them. It also reports the first item to the delegate each time.
void VLMMenuViewController::updateMenu()
{
    const auto &detail = m_live.liveInfo();
    const auto &user = m_session.usermodel();
    VLMMenuItems::Role role;
    role.host = m_live.selfIsHost();
    role.speaker = m_live.isSpeaker();
    role.showOnlineList = detail && detail->setupview.is_show_online_list == QLatin1String("1");
    // Without a user, or when the room does not list them, onStage stays false, and anyone but a
    // host loses "seting". The room is read only when there is a user and must be set by then.
    if (user) {
        const auto own = m_room->getOnlineUserModelWithID(user->user_id);
        role.onStage = own && own->interactStatus == VLMOnlineUserModel::OnStage;
    }
    VLMMenuItems::update(m_dataAry, role);
    // A "user" item that was just added carries "0", so the remembered count is written again
    // before the cells are filled.
    VLMMenuItems::setOnlineNumber(m_dataAry, m_onlineNumber);
    reloadData();
    tellFirstChosen();
}

void VLMMenuViewController::setOnlineNumber(qint64 count)
{
    // Stored even when there is no "user" item, so that updateMenu can show the count once the
    // item appears.
    m_onlineNumber = count;
    if (VLMMenuItems::setOnlineNumber(m_dataAry, count))
        reloadData();
}

void VLMMenuViewController::selectRow(int row)
{
    if (row < 0 || row >= m_dataAry.size())
        return;
    // The delegate hears of each valid choice, "seting" included, although that one leaves the
    // selection and the cells as they are.
    if (m_delegate)
        m_delegate->didSelectedWithModel(m_dataAry.at(row));
    if (VLMMenuItems::select(m_dataAry, row))
        reloadData();
}

VLMMenuCellView *VLMMenuViewController::cellView(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells.at(row) : nullptr;
}

// Matches the number of cells to the items and then refills them from the first on.
void VLMMenuViewController::reloadData()
{
    // Cells are taken from the end only, so a remaining cell keeps its index: going from three
    // items to two deletes the third cell.
    while (m_cells.size() > m_dataAry.size())
        delete m_cells.takeLast();
    while (m_cells.size() < m_dataAry.size()) {
        auto *cell = new VLMMenuCellView(this);
        // The index is taken before the append and equals the cell's place in m_cells, so the
        // click handler may keep it for the cell's lifetime.
        const qsizetype row = m_cells.size();
        connect(cell, &VLMMenuCellView::clicked, this, [this, row] { selectRow(int(row)); });
        m_tableview->addWidget(cell);
        m_cells.append(cell);
    }
    for (qsizetype i = 0; i < m_dataAry.size(); ++i)
        m_cells.at(i)->setModel(m_dataAry.at(i));
}

void VLMMenuViewController::tellFirstChosen()
{
    if (!m_dataAry.isEmpty() && m_delegate)
        m_delegate->didSelectedWithModel(m_dataAry.first());
}

void VLMMenuViewController::updataQualityWith(const av::Statistics &statistics)
{
    // Recorded even while the connection is lost; the icon then has a recent value to return to.
    m_rtt = statistics.rtt;
    showQuality();
}

void VLMMenuViewController::setMediaConnectionLost(bool lost)
{
    m_mediaConnectionLost = lost;
    showQuality();
}

void VLMMenuViewController::showQuality()
{
    // A lost connection outranks the measured time, and once it is back the icon follows the last
    // m_rtt again.
    m_quality->setImageName(m_mediaConnectionLost ? QStringLiteral("quality_red")
                                                  : VLMQualityViewController::qualityImageName(m_rtt));
}

// Builds the popover and its content on first use and returns the same object later. Both hang in
// this widget's tree, which deletes them.
VLMQualityViewController *VLMMenuViewController::qualityVC()
{
    if (!m_qualityVC) {
        // The ToolTip flag makes this a window of its own despite its parent, so it can reach
        // outside the menu and is placed in screen coordinates.
        m_popover = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_popover->setObjectName(QStringLiteral("popover"));
        auto *box = new QVBoxLayout(m_popover);
        box->setContentsMargins(8, 8, 8, 8);
        m_qualityVC = new VLMQualityViewController(m_popover);
        box->addWidget(m_qualityVC);
    }
    return m_qualityVC;
}

void VLMMenuViewController::showQualityWith(VLMQualityView *view)
{
    // Called for its side effect: m_popover exists only after it.
    qualityVC();
    // The size must be settled before the move, which uses the height: an icon at (100, 600) and a
    // popover 150 high give (100, 450).
    m_popover->adjustSize();
    // Above the icon, its left edge on the icon's.
    const QPoint corner = view->mapToGlobal(QPoint(0, 0));
    m_popover->move(corner.x(), corner.y() - m_popover->height());
    m_popover->show();
}

void VLMMenuViewController::hiddenQualityWith(VLMQualityView *)
{
    // The popover is still null if it was never shown.
    if (m_popover)
        m_popover->hide();
}
