// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMSelectSpeakerController.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMCatalogRules.h"
#include "catalog/create/VLMCreateLiveRules.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "core/models/MemberId.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/RemoteImage.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

VLMSelectSpeakerController::VLMSelectSpeakerController(UserSession &session, const QJsonArray &speakMenu,
                                                       const QString &speak_ids, ResultBlock resultBlock,
                                                       QWidget *parent)
    : QWidget(parent), m_session(session), m_speakMenu(speakMenu), m_speakIds(speak_ids),
      m_resultBlock(std::move(resultBlock))
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    CatalogSheet::TopBar top = CatalogSheet::addTopBar(this, layout, QStringLiteral("讲者"), QStringLiteral("提交"));
    connect(top.submit, &QPushButton::clicked, this, &VLMSelectSpeakerController::submitBtnClick);

    const qsizetype n = m_speakMenu.size();
    const int w = tabWidth(n);
    m_strip = new QScrollArea(this);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(n < 6 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_strip->setFixedHeight(stripHeight(n));
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(Qt::white));
    content->setGeometry(0, 0, int(n) * w, 35);
    for (qsizetype i = 0; i < n; ++i) {
        auto *item = new VLMTopMenuItem(content);
        item->setDelegate(this);
        item->setIndex(i);
        item->setIsSelect(i == 0);
        item->button()->setText(VLMCreateLiveRules::text(m_speakMenu.at(i)[QStringLiteral("title")]));
        item->setGeometry(int(i) * w, 0, w, 35);
        m_itemArr.append(item);
    }
    m_strip->setWidget(content);
    layout->addWidget(m_strip);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("搜索"));
    connect(m_search, &QLineEdit::textChanged, this, &VLMSelectSpeakerController::searchTFValueChanged);
    layout->addWidget(m_search);

    m_table = new QListWidget(this);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { selectRow(m_table->row(item)); });
    layout->addWidget(m_table, 1);

    loadSpeaker();
}

void VLMSelectSpeakerController::loadSpeaker()
{
    const quint64 generation = ++m_generation;
    if (m_currentIndex < 0 || m_currentIndex >= m_speakMenu.size())
        return; // no group to ask for
    HNQProgressHUD::showMessage(QStringLiteral("数据加载中"), this);
    const QString type = VLMCreateLiveRules::text(m_speakMenu.at(m_currentIndex)[QStringLiteral("type")]);
    VLMCreateLiveDataEngine::userrelationsWithType(
        type, this, [this, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_generation)
                return; // a group the user has left
            if (error) {
                HNQProgressHUD::showError(NQBaseDataEngine::messageForError(reply, *error), this);
                emit loaded();
                return;
            }
            HNQProgressHUD::dismiss();
            m_allSpeak.append(VLMCreateLiveDataEngine::speakersFromReply(reply));
            m_dataSource = m_allSpeak;
            auto firstWith = [this](const QString &uasid) -> std::shared_ptr<VLMSpeakModel> {
                for (const auto &speaker : m_dataSource)
                    if (MemberId::same(speaker->uasid, uasid))
                        return speaker;
                return nullptr;
            };
            if (!m_speakIds.isEmpty()) {
                for (const QString &id : m_speakIds.split(QLatin1Char(','))) {
                    if (const auto speaker = firstWith(id)) {
                        speaker->isSelect = 1;
                        m_allSelectSpeak.append(speaker);
                    }
                }
                m_speakIds.clear();
            } else {
                for (const auto &pick : std::as_const(m_allSelectSpeak))
                    if (const auto speaker = firstWith(pick->uasid))
                        speaker->isSelect = 1;
            }
            reloadTable();
            emit loaded();
        });
}

void VLMSelectSpeakerController::reloadTable()
{
    m_table->clear();
    const quint64 shown = ++m_shownGeneration;
    const QSize avatarSize(40, 40);
    for (qsizetype row = 0; row < m_dataSource.size(); ++row) {
        const auto &speaker = m_dataSource.at(row);
        auto *item = new QListWidgetItem(speaker->nickname, m_table);
        item->setSizeHint(QSize(0, 80));
        item->setCheckState(speaker->marked() ? Qt::Checked : Qt::Unchecked);
        item->setFlags(Qt::ItemIsEnabled);
        item->setIcon(RemoteImage::defaultAvatar(avatarSize));
        const QString address = VLMLiveListRules::isAbsoluteImageAddress(speaker->avatar)
                                    ? speaker->avatar
                                    : m_session.getCDNURLWithURL(speaker->avatar);
        // An avatar that arrives after the list was shown again is dropped.
        RemoteImage::fetch(address, m_table, [this, shown, row, avatarSize](const QPixmap &image) {
            if (shown == m_shownGeneration)
                if (QListWidgetItem *later = m_table->item(int(row)))
                    later->setIcon(image.scaled(avatarSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        });
    }
    m_table->setIconSize(avatarSize);
}

void VLMSelectSpeakerController::selectMenuWithIndex(qint64 index)
{
    if (index == m_currentIndex || index < 0 || index >= m_itemArr.size())
        return;
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_table->scrollToTop();
    m_currentIndex = index;
    for (qsizetype i = 0; i < m_itemArr.size(); ++i)
        m_itemArr.at(i)->setIsSelect(i == index);
    m_dataSource.clear();
    m_allSpeak.clear();
    reloadTable();
    loadSpeaker();
    if (const auto x = VLMCatalogRules::stripOffset(index, m_itemArr.size()))
        m_strip->horizontalScrollBar()->setValue(*x);
}

void VLMSelectSpeakerController::selectRow(int row)
{
    if (row < 0 || row >= m_dataSource.size())
        return;
    const auto speaker = m_dataSource.at(row);
    if (speaker->marked()) {
        speaker->isSelect = 2;
        for (qsizetype i = 0; i < m_allSelectSpeak.size(); ++i) {
            if (m_allSelectSpeak.at(i) == speaker || MemberId::same(m_allSelectSpeak.at(i)->uasid, speaker->uasid)) {
                m_allSelectSpeak.removeAt(i);
                break;
            }
        }
    } else {
        speaker->isSelect = 1;
        m_allSelectSpeak.append(speaker);
    }
    if (QListWidgetItem *item = m_table->item(row))
        item->setCheckState(speaker->marked() ? Qt::Checked : Qt::Unchecked);
}

void VLMSelectSpeakerController::searchTFValueChanged()
{
    const QString text = m_search->text();
    m_dataSource.clear();
    for (const auto &speaker : std::as_const(m_allSpeak))
        if (text.isEmpty() || speaker->nickname.contains(text, Qt::CaseSensitive))
            m_dataSource.append(speaker);
    reloadTable();
}

void VLMSelectSpeakerController::submitBtnClick()
{
    QStringList ids;
    QStringList names;
    for (const auto &pick : std::as_const(m_allSelectSpeak)) {
        ids << pick->uasid;
        names << pick->nickname;
    }
    if (m_resultBlock)
        m_resultBlock(ids.join(QLatin1Char(',')), names.join(QLatin1Char(',')));
    close();
}
