// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/chat/VLMChatViewController.h"

#include "core/models/MemberId.h"
#include "core/models/ServerText.h"
#include "core/session/PZSingleton.h"
#include "core/tools/TextLines.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextWidth = 148;
constexpr int kTextMaxHeight = 1000;
constexpr int kRowPadding = 10;
constexpr int kNameWidth = 70;
constexpr int kAnswerTimeoutMs = 10000;
const QString kSendFailed = QStringLiteral("消息未发送，请重试");

QFont messageFont()
{
    QFont font;
    font.setPointSize(14);
    return font;
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // everything here was written by members of the room
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// ---- one row -------------------------------------------------------------------------------------------------------

VLMChatCell::VLMChatCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("VLMChatCell { background: white; }"));
    m_nicknameLabel = plainLabel(this);
    m_nicknameLabel->setObjectName(QStringLiteral("nicknameLabel"));
    m_msgLabel = plainLabel(this);
    m_msgLabel->setObjectName(QStringLiteral("msgLabel"));
    // The shown text comes in its lines (VLMChatTableView::shownText): drawn as they are, at the measured height.
    m_msgLabel->setWordWrap(false);
    m_msgLabel->setFont(messageFont());
    m_msgLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void VLMChatCell::setModel(const TopicMessageModel &model)
{
    setModel(model, VLMChatTableView::shownText(model.content));
}

void VLMChatCell::setModel(const TopicMessageModel &model, const QString &shownText)
{
    m_model = model;
    m_nicknameLabel->setText(QStringLiteral("%1：").arg(VLMChatTableView::shownNickname(model.nickname)));
    m_msgLabel->setText(shownText);
}

void VLMChatCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_nicknameLabel->setGeometry(4, 5, kNameWidth, 20);
    m_msgLabel->setGeometry(kNameWidth + 8, 5, qMax(kTextWidth, width() - kNameWidth - 12), height() - kRowPadding);
}

// ---- the rows ------------------------------------------------------------------------------------------------------

VLMChatTableView::VLMChatTableView(QWidget *parent) : VLMRowPoolView(parent)
{
    setObjectName(QStringLiteral("tableView"));
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(p);
    // Only the user's scrolling counts, not the moves made when rows arrive.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { emit liveScrolled(verticalScrollBar()->sliderPosition()); });
}

QString VLMChatTableView::shownText(const QString &content)
{
    return TextLines::fit(ServerText::cut(content, kMaxShownChars), messageFont(), kTextWidth, kTextMaxHeight).text;
}

QString VLMChatTableView::shownNickname(const QString &nickname)
{
    return ServerText::cut(nickname, kMaxShownNicknameChars);
}

int VLMChatTableView::heightForMessage(const TopicMessageModel &message)
{
    return heightForShownText(shownText(message.content));
}

int VLMChatTableView::heightForShownText(const QString &shown)
{
    return int(std::ceil(TextLines::size(shown, messageFont()).height())) + kRowPadding;
}

bool VLMChatTableView::takeNew(const TopicMessageModel &message)
{
    if (message._id.isEmpty())
        return true;
    const qsizetype before = m_ids.size();
    m_ids.insert(message._id);
    return m_ids.size() != before;
}

void VLMChatTableView::append(const TopicMessageModel &message)
{
    if (!takeNew(message))
        return;
    m_messages.append(message);
    m_shown.append(shownText(message.content));
    m_tops.push_back(m_tops.back() + heightForShownText(m_shown.last()));
}

void VLMChatTableView::merge(const QList<TopicMessageModel> &messages)
{
    for (const TopicMessageModel &message : messages) {
        const qint64 id = MemberId::number(message._id);
        qsizetype at = m_messages.size();
        while (id > 0 && at > 0 && MemberId::number(m_messages.at(at - 1)._id) > id)
            --at;
        if (at == m_messages.size()) {
            append(message);
            continue;
        }
        if (!takeNew(message))
            continue;
        // Inserted among the rows: the rows after it keep their measured heights and move down by its height.
        const QString shown = shownText(message.content);
        const int height = heightForShownText(shown);
        m_messages.insert(at, message);
        m_shown.insert(at, shown);
        m_tops.insert(m_tops.begin() + at + 1, m_tops[size_t(at)] + height);
        for (size_t i = size_t(at) + 2; i < m_tops.size(); ++i)
            m_tops[i] += height;
    }
}

void VLMChatTableView::prepend(const QList<TopicMessageModel> &messages)
{
    QList<TopicMessageModel> page;
    QList<QString> shown;
    std::vector<int> tops{0};
    page.reserve(messages.size());
    shown.reserve(messages.size());
    for (const TopicMessageModel &message : messages) {
        if (!takeNew(message))
            continue;
        page.append(message);
        shown.append(shownText(message.content));
        tops.push_back(tops.back() + heightForShownText(shown.last()));
    }
    if (page.isEmpty())
        return;
    // The rows already here keep their measured heights and move down by the page's height.
    const int added = tops.back();
    tops.reserve(tops.size() + m_tops.size() - 1);
    for (size_t i = 1; i < m_tops.size(); ++i)
        tops.push_back(m_tops[i] + added);
    m_tops = std::move(tops);
    m_messages = page + m_messages;
    m_shown = shown + m_shown;
}

int VLMChatTableView::rowAtY(int y) const
{
    // The last row whose top is at or above y.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
    return int(after - m_tops.cbegin()) - 1;
}

QWidget *VLMChatTableView::makeRow(QWidget *parent)
{
    return new VLMChatCell(parent);
}

void VLMChatTableView::bindRow(QWidget *widget, int row)
{
    static_cast<VLMChatCell *>(widget)->setModel(m_messages.at(row), m_shown.at(row));
}

void VLMChatTableView::wheelEvent(QWheelEvent *event)
{
    // At the top the scroll bar does not move, but the user did scroll: that asks for older history too.
    const bool atTop = verticalScrollBar()->value() == 0;
    VLMRowPoolView::wheelEvent(event);
    if (atTop && event->angleDelta().y() > 0)
        emit liveScrolled(0);
}

void VLMChatTableView::resizeEvent(QResizeEvent *event)
{
    // The range is still the one of the old height.
    const QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    VLMRowPoolView::resizeEvent(event);
    if (atEnd && bar->value() < bar->maximum())
        scrollToEnd();
}

// ---- the pane ------------------------------------------------------------------------------------------------------

VLMChatViewController::VLMChatViewController(LiveContext &live, UserSession &session, QWidget *parent)
    : QWidget(parent), m_live(live), m_session(session)
{
    setObjectName(QStringLiteral("VLMChatViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(230, 234, 241));
    setPalette(p);

    m_tableView = new VLMChatTableView(this);
    m_inputTF = new QLineEdit(this);
    m_inputTF->setObjectName(QStringLiteral("inputTF"));
    m_inputTF->setPlaceholderText(QStringLiteral("请输入..."));
    m_inputTF->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_sendButton = new QPushButton(QStringLiteral("发送"), this);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    QFont buttonFont = m_sendButton->font();
    buttonFont.setPointSize(15);
    m_sendButton->setFont(buttonFont);
    m_errorLabel = plainLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("inputError"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    m_errorLabel->hide();

    auto *input = new QHBoxLayout;
    input->addWidget(m_inputTF, 1);
    input->addWidget(m_sendButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(m_tableView, 1);
    layout->addWidget(m_errorLabel);
    layout->addLayout(input);

    m_historyTimer = new QTimer(this);
    m_historyTimer->setSingleShot(true);
    m_historyTimer->setInterval(kAnswerTimeoutMs);
    connect(m_historyTimer, &QTimer::timeout, this, [this] { m_isLoading = false; });
    m_echoTimer = new QTimer(this);
    m_echoTimer->setSingleShot(true);
    m_echoTimer->setInterval(kAnswerTimeoutMs);
    connect(m_echoTimer, &QTimer::timeout, this, &VLMChatViewController::restoreUnconfirmed);

    connect(m_sendButton, &QPushButton::clicked, this, &VLMChatViewController::sendButtonClick);
    connect(m_inputTF, &QLineEdit::returnPressed, this, &VLMChatViewController::sendButtonClick);
    connect(m_inputTF, &QLineEdit::textEdited, this, [this] { showInputError(false); });
    connect(m_tableView, &VLMChatTableView::liveScrolled, this, &VLMChatViewController::liveScrolled);
}

VLMChatViewController::~VLMChatViewController() = default;

void VLMChatViewController::setAnswerTimeoutMs(int ms)
{
    m_historyTimer->setInterval(ms);
    m_echoTimer->setInterval(ms);
}

QString VLMChatViewController::inputError() const
{
    return m_errorLabel->isHidden() ? QString() : m_errorLabel->text();
}

void VLMChatViewController::showInputError(bool shown)
{
    m_errorLabel->setText(shown ? kSendFailed : QString());
    m_errorLabel->setVisible(shown);
}

void VLMChatViewController::addMessage(const TopicMessageModel &model)
{
    if (m_session.usermodel() && MemberId::same(model.uasid, m_session.usermodel()->user_id)) {
        const qsizetype sent = m_unconfirmed.indexOf(model.content);
        if (sent >= 0)
            m_unconfirmed.removeAt(sent);
        if (m_unconfirmed.isEmpty())
            m_echoTimer->stop();
    }
    m_tableView->append(model);
    m_tableView->scrollToEnd();
}

void VLMChatViewController::addMessages(const QList<TopicMessageModel> &page)
{
    m_isLoading = false;
    m_historyTimer->stop();
    if (m_isReverse) {
        // Older history goes in front; the rows in sight stay where they are.
        QScrollBar *bar = m_tableView->verticalScrollBar();
        const int before = bar->maximum() - bar->value();
        m_tableView->prepend(page);
        m_tableView->refresh();
        bar->setValue(bar->maximum() - before);
        return;
    }
    m_tableView->merge(page);
    m_tableView->scrollToEnd();
}

void VLMChatViewController::sendButtonClick()
{
    const auto &live = m_live.liveInfo();
    if (live && live->setupview.is_show_comment == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许评论"));
        return;
    }
    const QString text = m_inputTF->text();
    if (text.isEmpty())
        return;
    if (m_room->socketSendMsgWith(text) == RoomSend::Refused) {
        showInputError(true); // not written: the text stays to be sent again
        return;
    }
    showInputError(false);
    m_inputTF->clear();
    m_unconfirmed.append(text);
    m_echoTimer->start();
}

void VLMChatViewController::connectionReopened()
{
    m_isLoading = false;
    m_historyTimer->stop();
    restoreUnconfirmed();
}

void VLMChatViewController::roomRejoined()
{
    m_isReverse = false;
    m_isLoading = true;
    if (m_room->socketGetChatMsgWithFirst_detail_id(QString(), QString(), QString()) == RoomSend::Refused) {
        m_isLoading = false;
        return;
    }
    m_historyTimer->start();
}

void VLMChatViewController::restoreUnconfirmed()
{
    m_echoTimer->stop();
    if (m_unconfirmed.isEmpty())
        return;
    QStringList texts = std::exchange(m_unconfirmed, {});
    if (!m_inputTF->text().isEmpty())
        texts.append(m_inputTF->text());
    m_inputTF->setText(texts.join(QLatin1Char(' ')));
    showInputError(true);
}

void VLMChatViewController::liveScrolled(int top)
{
    if (top != 0 || m_isLoading)
        return;
    requestOlderHistory();
}

void VLMChatViewController::requestOlderHistory()
{
    m_isLoading = true;
    m_isReverse = true;
    const QList<TopicMessageModel> &shown = m_tableView->dataArray();
    const QString first = shown.isEmpty() ? QString() : shown.first()._id;
    if (m_room->socketGetChatMsgWithFirst_detail_id(first, QString(), QStringLiteral("1")) == RoomSend::Refused) {
        m_isLoading = false; // not written: the next scroll asks again
        return;
    }
    m_historyTimer->start();
}
