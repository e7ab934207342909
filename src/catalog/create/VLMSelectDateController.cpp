// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMSelectDateController.h"

#include "catalog/company/CatalogSheet.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

VLMSelectDateController::VLMSelectDateController(const QString &dateStr, ResultBlock resultBlock, QWidget *parent)
    : QWidget(parent), m_resultBlock(std::move(resultBlock))
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    CatalogSheet::TopBar top = CatalogSheet::addTopBar(this, layout, QStringLiteral("选择时间"));
    disconnect(top.back, nullptr, this, nullptr);
    connect(top.back, &QPushButton::clicked, this, &VLMSelectDateController::cancelBtnClick);

    m_picker = new QDateTimeEdit(this);
    m_picker->setDisplayFormat(kFormat);
    m_picker->setCalendarPopup(true);
    // Whole seconds: the text handed back is what the picker shows.
    const QDateTime now = QDateTime::currentDateTime();
    m_picker->setMinimumDateTime(now.addMSecs(-now.time().msec()));
    m_picker->setDateTime(m_picker->minimumDateTime());
    if (!dateStr.isEmpty()) {
        const QDateTime preset = QDateTime::fromString(dateStr, kFormat);
        if (preset.isValid())
            m_picker->setDateTime(preset);
    }
    layout->addWidget(m_picker);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *sure = new QPushButton(QStringLiteral("确定"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(sure);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(cancel, &QPushButton::clicked, this, &VLMSelectDateController::cancelBtnClick);
    connect(sure, &QPushButton::clicked, this, &VLMSelectDateController::sureBtnClick);
}

void VLMSelectDateController::sureBtnClick()
{
    if (m_resultBlock)
        m_resultBlock(m_picker->dateTime().toString(kFormat));
    close();
}

void VLMSelectDateController::cancelBtnClick()
{
    close();
}
