// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMVideoChatViewController.h"

#include "core/models/ServerText.h"
#include "core/session/UserSession.h"
#include "core/tools/TextLines.h"
#include "core/ui/RemoteImage.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

constexpr int kAvatarSize = 36;
constexpr int kThumbSize = 100;

constexpr int kTextMaxHeight = 1000;
// What a text row takes beside its text's lines: the row's margins, the avatar and the space after it, the bubble's
// padding.
constexpr int kRowMargin = 8;
constexpr int kAvatarSpacing = 8;
constexpr int kBubblePadding = 8;
// The label measures its lines in whole pixels per glyph, a few pixels wider than they were laid out.
constexpr int kMeasureSlack = 8;
constexpr int kTextChrome = 2 * kRowMargin + kAvatarSize + kAvatarSpacing + 2 * kBubblePadding + kMeasureSlack;
// Narrowest the lines are laid out, however narrow the list.
constexpr int kMinTextWidth = 60;
// The row's cut comment, kept to lay it out again at another width.
constexpr int kShownSourceRole = Qt::UserRole + 1;

QFont commentFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

int textRowHeight(const QString &shown)
{
    return int(std::ceil(TextLines::size(shown, commentFont()).height())) + 62;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

VLMVideoChatViewController::VLMVideoChatViewController(UserSession &session, const LiveContext &live, QWidget *parent)
    : QWidget(parent), m_thread(new VLMTopicThread(live, session, this)), m_session(session)
{
    setObjectName(QStringLiteral("VLMVideoChatViewController"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setStyleSheet(QStringLiteral("QListWidget { background-color: rgb(234, 234, 234); border: none; }"));
    root->addWidget(m_tableView, 1);

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(6, 6, 6, 6);
    m_chatTextField = new QLineEdit(this);
    m_chatTextField->setObjectName(QStringLiteral("chatTextField"));
    m_chatTextField->setPlaceholderText(QStringLiteral("说点什么吧"));
    m_sendBtn = new QPushButton(QStringLiteral("发送"), this);
    m_sendBtn->setObjectName(QStringLiteral("sendBtn"));
    inputRow->addWidget(m_chatTextField, 1);
    inputRow->addWidget(m_sendBtn);
    root->addLayout(inputRow);

    connect(m_sendBtn, &QPushButton::clicked, this, &VLMVideoChatViewController::sendMsgBtnClick);
    connect(m_chatTextField, &QLineEdit::returnPressed, this, &VLMVideoChatViewController::sendMsgBtnClick);
    connect(m_thread, &VLMTopicThread::pageMerged, this, &VLMVideoChatViewController::reloadData);
    connect(m_thread, &VLMTopicThread::sendFinished, this, [this](bool ok) {
        m_sendBtn->setEnabled(true);
        if (ok)
            m_chatTextField->clear();
    });
    // The user scrolled to the very top: older comments. A drag of the bar, its arrows and a wheel over the list
    // count even when the bar does not move, as when the comments do not fill the list.
    connect(m_tableView->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { userScrolled(m_tableView->verticalScrollBar()->sliderPosition()); });
    m_tableView->viewport()->installEventFilter(this);
    m_thread->start();
}

bool VLMVideoChatViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Once the resizing at hand is over (a window being dragged resizes the list many times), not inside it.
    if (watched == m_tableView->viewport() && event->type() == QEvent::Resize && !std::exchange(m_fitPending, true))
        QMetaObject::invokeMethod(this, &VLMVideoChatViewController::fitRowsToWidth, Qt::QueuedConnection);
    // Upwards at the top: the bar cannot move, but the user did ask for what lies above.
    if (watched == m_tableView->viewport() && event->type() == QEvent::Wheel
        && static_cast<QWheelEvent *>(event)->angleDelta().y() > 0 && m_tableView->verticalScrollBar()->value() == 0)
        userScrolled(0);
    return QWidget::eventFilter(watched, event);
}

void VLMVideoChatViewController::fitRowsToWidth()
{
    // The list is as wide as the window lets it be: its text rows are laid out again when their lines would no
    // longer fit it, or when it leaves them room they did not have.
    m_fitPending = false;
    const int width = textWidthFor(m_tableView->viewport()->width());
    if (width == m_textWidth)
        return;
    m_textWidth = width;
    for (int row = 0; row < m_tableView->count(); ++row) {
        QListWidgetItem *item = m_tableView->item(row);
        const QVariant source = item->data(kShownSourceRole);
        QWidget *rowWidget = m_tableView->itemWidget(item);
        auto *content = rowWidget ? rowWidget->findChild<QLabel *>(QStringLiteral("contentLabel")) : nullptr;
        if (!source.isValid() || !content)
            continue;
        const QString shown = shownText(source.toString(), m_textWidth);
        content->setText(shown);
        item->setSizeHint(QSize(0, textRowHeight(shown)));
    }
}

void VLMVideoChatViewController::userScrolled(int top)
{
    if (top == 0 && !m_reloading && m_tableView->count() > 0)
        m_thread->reachedTop();
}

void VLMVideoChatViewController::removeTimer()
{
    m_thread->removeTimer();
}

void VLMVideoChatViewController::hideEvent(QHideEvent *event)
{
    // Only leaving the window stops the poll: a tab that hides the thread does not.
    if (!event->spontaneous() && !window()->isVisible())
        removeTimer();
    QWidget::hideEvent(event);
}

void VLMVideoChatViewController::sendMsgBtnClick()
{
    if (m_thread->sendMsg(m_chatTextField->text()))
        m_sendBtn->setEnabled(false);
}

QString VLMVideoChatViewController::shownText(const QString &content, int width)
{
    return TextLines::fit(ServerText::cut(content, kMaxShownChars), commentFont(), width, kTextMaxHeight).text;
}

int VLMVideoChatViewController::textWidthFor(int listWidth)
{
    return qBound(kMinTextWidth, listWidth - kTextChrome, kTextWidth);
}

int VLMVideoChatViewController::rowHeight(const TopicMessageModel &message, int width)
{
    return VLMTopicThread::isPicture(message) ? kPictureRowHeight : textRowHeight(shownText(message.content, width));
}

QWidget *VLMVideoChatViewController::rowFor(const TopicMessageModel &message, const QString &shown)
{
    const bool own = m_thread->isOwn(message);
    const bool picture = VLMTopicThread::isPicture(message);
    auto *row = new QWidget;
    row->setObjectName(QLatin1String(own ? (picture ? "VLMRightImgCell" : "VLMRightMsgCell")
                                         : (picture ? "VLMLeftImgCell" : "VLMLeftMsgCell")));
    row->setAutoFillBackground(false);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(kRowMargin, 6, kRowMargin, 6);
    line->setSpacing(kAvatarSpacing);

    auto *avatar = new QLabel(row);
    avatar->setObjectName(QStringLiteral("avatarImageView"));
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    RemoteImage::load(avatar, m_session.getCDNURLWithURL(message.avatar), RemoteImage::defaultImage(avatar->size()));

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel *nickname = plainLabel(ServerText::cut(message.nickname, kMaxShownNicknameChars), row);
    nickname->setObjectName(QStringLiteral("nicknameLabel"));
    nickname->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120);"));
    column->addWidget(nickname, 0, own ? Qt::AlignRight : Qt::AlignLeft);
    if (picture) {
        auto *thumb = new QLabel(row);
        thumb->setObjectName(QStringLiteral("thumbImageView"));
        thumb->setFixedSize(kThumbSize, kThumbSize);
        RemoteImage::load(thumb, m_session.getCDNURLWithURL(message.thumb_img),
                          RemoteImage::defaultImage(thumb->size()));
        column->addWidget(thumb, 0, own ? Qt::AlignRight : Qt::AlignLeft);
    } else {
        QLabel *content = plainLabel(shown, row);
        content->setObjectName(QStringLiteral("contentLabel"));
        content->setFont(commentFont()); // the shown text comes in its lines, measured in this font
        content->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 6px; padding: 6px %2px;")
                                   .arg(own ? QStringLiteral("rgb(158, 234, 106)") : QStringLiteral("white"))
                                   .arg(kBubblePadding));
        column->addWidget(content, 0, own ? Qt::AlignRight : Qt::AlignLeft);
    }
    column->addStretch(1);
    if (own) {
        line->addStretch(1);
        line->addLayout(column);
        line->addWidget(avatar, 0, Qt::AlignTop);
    } else {
        line->addWidget(avatar, 0, Qt::AlignTop);
        line->addLayout(column);
        line->addStretch(1);
    }
    return row;
}

void VLMVideoChatViewController::insertRow(int index, const TopicMessageModel &message)
{
    const bool picture = VLMTopicThread::isPicture(message);
    const QString source = picture ? QString() : ServerText::cut(message.content, kMaxShownChars);
    const QString shown = picture ? QString() : shownText(source, m_textWidth);
    auto *item = new QListWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, picture ? kPictureRowHeight : textRowHeight(shown)));
    item->setData(Qt::UserRole, message._id);
    if (!picture)
        item->setData(kShownSourceRole, source);
    m_tableView->insertItem(index, item);
    m_tableView->setItemWidget(item, rowFor(message, shown));
}

void VLMVideoChatViewController::reloadData(VLMTopicThread::PageKind kind, int added)
{
    m_reloading = true;
    const QList<TopicMessageModel> &comments = m_thread->dataSource();
    if (kind == VLMTopicThread::PageKind::Older) {
        // The page went in front of the comments shown.
        for (int i = 0; i < added && i < comments.size(); ++i)
            insertRow(i, comments.at(i));
    } else {
        // Newer comments went to the end; a local copy of the user's own comment that the server's copy replaced
        // left its place, and its row goes with it.
        int next = 0;
        for (int row = 0; row < m_tableView->count();) {
            if (next < comments.size()
                && m_tableView->item(row)->data(Qt::UserRole).toString() == comments.at(next)._id) {
                ++row;
                ++next;
            } else {
                delete m_tableView->takeItem(row);
            }
        }
        for (; next < comments.size(); ++next)
            insertRow(m_tableView->count(), comments.at(next));
    }
    if (kind == VLMTopicThread::PageKind::Newer)
        m_tableView->scrollToBottom();
    else if (QListWidgetItem *before = m_tableView->item(added))
        // The comment that was first before the older page came stays in view.
        m_tableView->scrollToItem(before, QAbstractItemView::PositionAtTop);
    m_reloading = false;
}
