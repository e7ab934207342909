// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The sheet in which the speakers of a new interactive live are picked. A strip of tabs names the speaker groups;
// each group's people load from the server when it is chosen, and a reply for a group the user has left is dropped.
// A search field filters the shown group by nickname (plain, case-sensitive). Picks are kept across groups by user
// id, in the order they were made; the submit hands back every pick, also none.

#include "catalog/create/VLMCreateLiveDataEngine.h"
#include "catalog/menu/VLMTopMenuItem.h"

#include <QJsonArray>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QScrollArea;
class UserSession;

class VLMSelectSpeakerController : public QWidget, public VLMTopMenuItemDelegate {
    Q_OBJECT
public:
    // Called with the picks' user ids and nicknames, each joined with ",".
    using ResultBlock = std::function<void(const QString &ids, const QString &nicknames)>;

    // The session must outlive the sheet.
    VLMSelectSpeakerController(UserSession &session, const QJsonArray &speakMenu, const QString &speak_ids,
                               ResultBlock resultBlock, QWidget *parent = nullptr);

    // Tab width and strip height for n groups: 350 / n and 35 points below six groups, else 70 and 50.
    [[nodiscard]] static int tabWidth(qsizetype count) { return count < 6 ? (count > 0 ? 350 / int(count) : 350) : 70; }
    [[nodiscard]] static int stripHeight(qsizetype count) { return count < 6 ? 35 : 50; }

    void selectMenuWithIndex(qint64 index) override;
    void loadSpeaker();
    void selectRow(int row);
    void searchTFValueChanged();
    void submitBtnClick();

    [[nodiscard]] const VLMSpeakList &allSpeak() const { return m_allSpeak; }
    [[nodiscard]] const VLMSpeakList &dataSource() const { return m_dataSource; }
    [[nodiscard]] const VLMSpeakList &allSelectSpeak() const { return m_allSelectSpeak; }
    [[nodiscard]] qint64 currentIndex() const { return m_currentIndex; }
    [[nodiscard]] const QList<VLMTopMenuItem *> &itemArr() const { return m_itemArr; }
    [[nodiscard]] QScrollArea *strip() const { return m_strip; }
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QListWidget *tableView() const { return m_table; }

signals:
    void loaded();

private:
    void reloadTable();

    UserSession &m_session;
    QJsonArray m_speakMenu;
    QString m_speakIds;
    ResultBlock m_resultBlock;
    VLMSpeakList m_allSpeak;
    VLMSpeakList m_dataSource;
    VLMSpeakList m_allSelectSpeak;
    qint64 m_currentIndex = 0;
    QList<VLMTopMenuItem *> m_itemArr;
    QScrollArea *m_strip = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_table = nullptr;
    quint64 m_generation = 0; // which group's reply is still wanted
    quint64 m_shownGeneration = 0; // which showing of the list avatars are for
};
