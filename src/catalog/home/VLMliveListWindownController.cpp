// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/home/VLMliveListWindownController.h"

#include "catalog/home/VLMLiveListViewController.h"
#include "core/session/UserSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 350;

} // namespace

VLMliveListWindownController::VLMliveListWindownController(UserSession &session, AppWindows &windows,
                                                           VLMHomePages *pages, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Velmora"));
    setAttribute(Qt::WA_QuitOnClose, false);
    const QScreen *screen = QGuiApplication::primaryScreen();
    session.setScreen_height(0.75 * (screen ? screen->geometry().height() : 800));
    const int height = int(session.screen_height());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listVC = new VLMLiveListViewController(session, windows, pages, this);
    layout->addWidget(m_listVC);
    setFixedSize(kWindowWidth, height);
}
