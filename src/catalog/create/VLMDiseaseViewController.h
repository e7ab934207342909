// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The sheet in which the departments of a new live are marked: a two-column grid of toggles, an invert button and a
// submit that needs at least one mark. The marks live on the opener's own department objects, so they stay when the
// sheet is closed with the back button; opening adds the marks of the ids given, never clears one.

#include "catalog/create/VLMCreateLiveDataEngine.h"

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;

class VLMDiseaseViewController : public QWidget {
    Q_OBJECT
public:
    // Called with the marked ids and titles, each joined with ",", in the list's order.
    using ResultBlock = std::function<void(const QString &ids, const QString &titles)>;

    VLMDiseaseViewController(VLMDiseaseList diseaseArr, const QStringList &totalIDs, ResultBlock resultBlock,
                             QWidget *parent = nullptr);

    // The grid's height for n departments: a 50-point row per two, and one more.
    [[nodiscard]] static int gridHeight(qsizetype count) { return int(count / 2) * 50 + 50; }

    void selectItem(qsizetype index);
    void reverseChoiceBtnClick();
    void submitBtnClick();

    [[nodiscard]] const VLMDiseaseList &dataSource() const { return m_diseases; }
    [[nodiscard]] QWidget *grid() const { return m_grid; }
    [[nodiscard]] const QList<QPushButton *> &items() const { return m_items; }

private:
    void dataProcessing(const QStringList &totalIDs);
    void reloadGrid();

    VLMDiseaseList m_diseases;
    ResultBlock m_resultBlock;
    QWidget *m_grid = nullptr;
    QList<QPushButton *> m_items;
};
