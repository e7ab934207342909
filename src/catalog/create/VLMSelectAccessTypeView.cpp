// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMSelectAccessTypeView.h"

#include "catalog/widgets/VLMInputView.h"
#include "core/ui/ButtonStyle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

void VLMBJView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

QString VLMSelectAccessTypeView::titleForCode(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("公开");
    case 2:
        return QStringLiteral("密码访问");
    case 3:
        return QStringLiteral("白名单访问");
    case 4:
        return QStringLiteral("付费访问");
    case 5:
        return QStringLiteral("内部公开");
    default:
        return QString();
    }
}

VLMSelectAccessTypeView::VLMSelectAccessTypeView(QWidget *over, const QList<int> &option, ResultBlock resultBlock)
    : QWidget(over), m_option(option.isEmpty() ? QList<int>{1, 2, 5} : option), m_resultBlock(std::move(resultBlock))
{
    setObjectName(QStringLiteral("VLMSelectAccessTypeView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#VLMSelectAccessTypeView { background: rgba(0, 0, 0, 77); }"));
    if (over) {
        setGeometry(over->rect());
        over->installEventFilter(this);
    }
    m_panel = new VLMBJView(this);
    m_panel->setObjectName(QStringLiteral("VLMBJView"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#VLMBJView { background: white; }"));
    m_panel->resize(250, int(m_option.size()) * 50 + 10);
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
    for (qsizetype i = 0; i < m_option.size(); ++i) {
        const int code = m_option.at(i);
        auto *button = new QPushButton(titleForCode(code), m_panel);
        QFont font = button->font();
        font.setPixelSize(15);
        button->setFont(font);
        ButtonStyle::filled(button, QColor(242, 242, 242), Qt::black, 3);
        button->setGeometry(10, int(i) * 50 + 10, 230, 40);
        connect(button, &QPushButton::clicked, this, [this, code] { selectBtnClick(code); });
        m_buttons.append(button);
    }
    show();
    raise();
}

void VLMSelectAccessTypeView::selectBtnClick(int code)
{
    qInfo("access type chosen: %d", code);
    if (code != 2) {
        answer(QString::number(code), QString());
        return;
    }
    if (m_input)
        return;
    m_input = new VLMInputView(this, [this](std::optional<QString> password) {
        m_input = nullptr;
        if (password && !password->isEmpty())
            answer(QStringLiteral("2"), *password);
    });
}

void VLMSelectAccessTypeView::answer(const QString &type, const QString &password)
{
    ResultBlock result = std::exchange(m_resultBlock, {});
    if (result)
        result(type, password);
    hide();
    deleteLater();
}

void VLMSelectAccessTypeView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    answer(QString(), QString());
}

bool VLMSelectAccessTypeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}
