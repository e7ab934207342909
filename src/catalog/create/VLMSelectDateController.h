// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The date-and-time picker sheet: offers no moment before the one it was opened at, starts at the preset when one
// is given, and hands the picked moment back as "yyyy-MM-dd HH:mm:ss" on OK; cancel hands nothing back.

#include <QWidget>

#include <functional>

class QDateTimeEdit;

class VLMSelectDateController : public QWidget {
    Q_OBJECT
public:
    using ResultBlock = std::function<void(const QString &text)>;
    static inline const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    VLMSelectDateController(const QString &dateStr, ResultBlock resultBlock, QWidget *parent = nullptr);

    void sureBtnClick();
    void cancelBtnClick();
    [[nodiscard]] QDateTimeEdit *datePicker() const { return m_picker; }

private:
    QDateTimeEdit *m_picker = nullptr;
    ResultBlock m_resultBlock;
};
