// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The rules of the create-a-live form, apart from its widgets: which rows the page's data and the company settings
// call for, what the access row shows, the start-before-end rule, and what the submit sends.

#include "catalog/create/VLMCreateLiveDataEngine.h"
#include "catalog/create/VLMCreateLiveModel.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace VLMCreateLiveRules {

// A flag or type of the page's data as text: the number 1 and the text "1" both read "1"; missing reads "".
[[nodiscard]] QString text(const QJsonValue &value);
// The block `key` of `data` is present and its "visible" reads "1".
[[nodiscard]] bool visible(const QJsonObject &data, const QString &key);

// The page's dictionary (JSON text of {"model", "data"}) with the blocks "speak", "disease", "zhuchiren" and
// "zhubo" that its "data" lacks taken from the company settings.
[[nodiscard]] QJsonObject webDicFrom(const QString &jsonStr, const QJsonObject &companySettings);

// The form's rows for the page's dictionary and the company's departments.
[[nodiscard]] QList<VLMCreateLiveModel> createData(const QJsonObject &webDic, const VLMDiseaseList &diseases);

// The titles of the departments an id list (joined with ",") names, in the list's order, joined with ",".
[[nodiscard]] QString diseaseTitles(const QString &ids, const VLMDiseaseList &diseases);

// What the access row shows for an access type. The viewing password is never shown: a password live reads
// "密码访问:" with a mask.
[[nodiscard]] QString accessText(const QString &type);
inline const QString kPasswordMask = QStringLiteral("******");

// The chooser's answer on the access row: nothing for an empty type (closed without a choice); else the row takes
// the type, its text and, for "2", the password. Returns whether the row changed.
bool applyAccessChoice(VLMCreateLiveModel &row, const QString &type, const QString &password);

// The start-before-end rule: passes when either text is empty; otherwise the digits of each (without "-", ":" and
// blanks) read as a number, the first smaller than the second.
[[nodiscard]] bool compareWithFirstTime(const QString &first, const QString &second);

// The slide switch: only an interactive live's row moves.
bool toggleSlide(VLMCreateLiveModel &row);

struct Submit {
    QVariantMap params; // when the rows pass
    QString alert; // else the alert that stops the submit
};
[[nodiscard]] Submit submitParams(const QList<VLMCreateLiveModel> &rows, const QJsonObject &webDic);

} // namespace VLMCreateLiveRules
