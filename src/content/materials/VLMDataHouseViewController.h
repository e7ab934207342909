// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The file library "资料库": one tab per department with the department's top-level files and folders; a folder
// opens as a sheet over it (folders inside it open further sheets). Files the live already has are never offered.
// Ticked files travel up from a folder sheet when it is left with Back; the commit attaches every chosen file, each
// once, in one request and then tells the opener.

#include "content/materials/MaterialsModels.h"

#include <QDialog>
#include <QJsonArray>

#include <memory>

class NQBaseDataEngine;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;

class VLMDataHouseViewControllerDelegate {
public:
    virtual ~VLMDataHouseViewControllerDelegate();
    virtual void selectDataSuccess() = 0;
};

class VLMFolderViewControllerDelegate {
public:
    virtual ~VLMFolderViewControllerDelegate();
    virtual void selectFileWithIDs(const QStringList &ids) = 0;
};

// What the library and a folder sheet share: the entry table with its ticks, and the folder sheets opened from it.
class LibraryListDialog : public QDialog, public VLMFolderViewControllerDelegate {
    Q_OBJECT
public:
    explicit LibraryListDialog(QWidget *parent);

    [[nodiscard]] const QList<VLMFileModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] const QStringList &selectID() const { return m_selectID; }
    [[nodiscard]] QListWidget *tableView() const { return m_tableView; }
    // A click on the entry at the row.
    void clickRow(int row);
    void selectFileWithIDs(const QStringList &ids) override;

protected:
    // Lists the reply's entries that the live does not have yet.
    void showEntries(const QJsonObject &reply);
    void redrawRow(int row);

    QListWidget *m_tableView = nullptr;
    QList<VLMFileModel> m_dataSource;
    QStringList m_selectData; // ids the live already has
    QStringList m_selectID; // ids chosen here, in order
    std::shared_ptr<NQBaseDataEngine> m_request;
};

class VLMFolderViewController : public LibraryListDialog {
    Q_OBJECT
public:
    VLMFolderViewController(const VLMFileModel &folder, const QStringList &selectData,
                            VLMFolderViewControllerDelegate *delegate, QWidget *parent);

    void backBtnClick();
    [[nodiscard]] const VLMFileModel &file() const { return m_file; }

private:
    VLMFileModel m_file;
    VLMFolderViewControllerDelegate *m_delegate = nullptr;
};

class VLMDataHouseViewController : public LibraryListDialog {
    Q_OBJECT
public:
    explicit VLMDataHouseViewController(QWidget *parent = nullptr);

    void setDelegate(VLMDataHouseViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The open live whose materials get the chosen files.
    void setLiveID(const QString &liveId) { m_liveID = liveId; }
    // Loads the departments, the live's files and the first department's entries.
    void loadDiseaseList();

    void selectMenuWithIndex(int index);
    void commitBtnClick();
    void back();

    [[nodiscard]] const QJsonArray &diseaseArr() const { return m_diseaseArr; }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    [[nodiscard]] const QList<QToolButton *> &itemArr() const { return m_itemArr; }
    [[nodiscard]] QScrollArea *scrollView() const { return m_scrollView; }
    [[nodiscard]] QPushButton *commitBtn() const { return m_commitBtn; }
    // The strip's scroll position that shows tab `index` (centred where the strip allows).
    [[nodiscard]] static int scrollOffset(const QList<int> &tabWidths, int index, int viewWidth);

private:
    void createTopMenuItem();
    void loadHasSelectData();
    void loadDataList();
    void scrollWithIndex(int index);

    VLMDataHouseViewControllerDelegate *m_delegate = nullptr;
    QString m_liveID;
    QJsonArray m_diseaseArr;
    int m_currentIndex = 0;
    QList<QToolButton *> m_itemArr;
    QScrollArea *m_scrollView = nullptr;
    QPushButton *m_commitBtn = nullptr;
    quint64 m_listGeneration = 0;
};
