// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The sheet in which a company user creates a live. The page's data decides which rows it shows (by the live's push
// type and the blocks' visibility), the company settings fill the blocks the page left out. Each row is filled
// through a small sheet of its own (text, date and time, departments, speakers, access type, cover picture); the
// cover is uploaded at once. The submit checks the rows in order and sends "live/create"; on success the opener
// hears "创建成功" and the sheet closes. The viewing password is never shown in clear and never logged.

#include "catalog/create/VLMCreateLiveDataEngine.h"
#include "catalog/create/VLMCreateLiveModel.h"
#include "catalog/create/VLMSelectAccessTypeView.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QListWidget;
class UserSession;
namespace VLMCoverUpload {
struct Outcome;
}

class VLMCreateLiveViewController : public QWidget {
    Q_OBJECT
public:
    using ResultBlock = std::function<void(const QString &text)>;

    // The session must outlive the form.
    VLMCreateLiveViewController(UserSession &session, const QString &jsonStr, const QJsonObject &companySettingDic,
                                ResultBlock resultBlock, QWidget *parent = nullptr);

    // A click on row `row`.
    void rowClicked(int row);
    void submitbtnClick();
    // The picture taker's end: acts only on a picked picture.
    void pictureTakerDidEnd(const QImage &picture);
    // Closes the sheet without a result (the back button, and the application's quit).
    void back();

    [[nodiscard]] const QList<VLMCreateLiveModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] const QJsonObject &webDic() const { return m_webDic; }
    [[nodiscard]] const VLMDiseaseList &diseaseArr() const { return m_diseaseArr; }
    [[nodiscard]] int rowWithKey(const QString &key) const;
    [[nodiscard]] VLMSelectAccessTypeView *selectAccessType() const { return m_selectAccessType; }
    [[nodiscard]] QListWidget *tableView() const { return m_table; }

signals:
    // The departments have been answered (rows built, or the error shown).
    void loaded();
    // A "live/create" or cover upload reply has been handled.
    void submitted();
    void coverUploaded();

private:
    void createData();
    void reloadTable();
    void redrawRow(int row);
    void selectImage();
    void pickTime(int row, bool start);
    void coverDone(const VLMCoverUpload::Outcome &outcome);

    UserSession &m_session;
    QString m_jsonStr;
    QJsonObject m_companySettingDic;
    ResultBlock m_resultBlock;
    QJsonObject m_webDic;
    QList<VLMCreateLiveModel> m_dataSource;
    VLMDiseaseList m_diseaseArr;
    QString m_starTimeStr;
    QString m_endTimeStr;
    QPointer<VLMSelectAccessTypeView> m_selectAccessType;
    QListWidget *m_table = nullptr;
};
