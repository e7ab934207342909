// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMInputTxtController.h"

#include "catalog/company/CatalogSheet.h"
#include "core/ui/HNQProgressHUD.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLMInputTxtController::VLMInputTxtController(const QString &titleTXT, SubmitBlock submitBlock, QWidget *parent)
    : QWidget(parent), m_submitBlock(std::move(submitBlock))
{
    QVBoxLayout *layout = CatalogSheet::prepare(this, QColor(244, 244, 244));
    CatalogSheet::TopBar top = CatalogSheet::addTopBar(this, layout, titleTXT, QStringLiteral("提交"));
    connect(top.submit, &QPushButton::clicked, this, &VLMInputTxtController::submitBtnClick);
    m_textView = new QPlainTextEdit(this);
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: none; }"));
    m_textView->setFixedHeight(200);
    layout->addWidget(m_textView);
    layout->addStretch(1);
}

void VLMInputTxtController::submitBtnClick()
{
    const QString text = m_textView->toPlainText();
    if (text.isEmpty()) {
        HNQProgressHUD::showError(QStringLiteral("请输入"), this);
        return;
    }
    if (m_submitBlock)
        m_submitBlock(text);
    close();
}
