// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/home/VLMLiveListViewController.h"

#include "catalog/home/VLMHomePages.h"
#include "catalog/lists/VLMLiveListTabs.h"
#include "catalog/widgets/VLMLiveSearchBar.h"
#include "core/login/APPStepOne.h"
#include "core/session/AppWindows.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/RemoteImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 60;
constexpr int kAvatarSize = 48;

} // namespace

VLMHomePages::~VLMHomePages() = default;

VLMLiveListViewController::VLMLiveListViewController(UserSession &session, AppWindows &windows, VLMHomePages *pages,
                                                     QWidget *parent)
    : QWidget(parent), m_session(session), m_windows(windows), m_pages(pages)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("homeHeader"));
    m_header->setFixedHeight(kHeaderHeight);
    m_header->setAttribute(Qt::WA_StyledBackground);
    // The header's buttons are outlined in white on the dark band, so they read as buttons.
    m_header->setStyleSheet(QStringLiteral(
        "#homeHeader { background: rgb(43,48,61); } #homeHeader QLabel { color: white; background: transparent; }"
        "#homeHeader #companyLabel { color: rgb(180,186,196); font-size: 12px; }"
        "#homeHeader QPushButton { color: white; background: transparent; border: 1px solid rgb(200,204,212);"
        " border-radius: 4px; padding: 4px 10px; }"
        "#homeHeader QPushButton:hover { background: rgba(255,255,255,30); }"
        "#homeHeader QPushButton:pressed { background: rgba(255,255,255,60); }"));
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(8, 6, 8, 6);
    m_avatar = new QLabel(m_header);
    m_avatar->setFixedSize(kAvatarSize, kAvatarSize);
    m_avatar->setPixmap(RemoteImage::defaultAvatar(m_avatar->size()));
    m_avatarBtn = new QPushButton(m_avatar);
    m_avatarBtn->setGeometry(0, 0, kAvatarSize, kAvatarSize);
    m_avatarBtn->setFlat(true);
    m_avatarBtn->setObjectName(QStringLiteral("avatarBtn"));
    m_avatarBtn->setToolTip(QStringLiteral("账号"));
    m_avatarBtn->setCursor(Qt::PointingHandCursor);
    m_avatarBtn->setStyleSheet(QStringLiteral("#avatarBtn { border: none; background: transparent; }"));
    connect(m_avatarBtn, &QPushButton::clicked, this, [this] { avatarBtnClick(m_avatarBtn); });
    header->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    m_name = new QLabel(m_header);
    m_name->setTextFormat(Qt::PlainText);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(15);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_company = new QLabel(m_header);
    m_company->setTextFormat(Qt::PlainText);
    m_company->setObjectName(QStringLiteral("companyLabel"));
    names->addWidget(m_name);
    names->addWidget(m_company);
    header->addLayout(names, 1);
    m_squareBtn = new QPushButton(QStringLiteral("广场"), m_header);
    m_squareBtn->hide();
    m_liveBtn = new QPushButton(QStringLiteral("我的直播"), m_header);
    m_liveBtn->hide();
    connect(m_liveBtn, &QPushButton::clicked, this, &VLMLiveListViewController::liveBtnClick);
    header->addWidget(m_squareBtn);
    header->addWidget(m_liveBtn);
    root->addWidget(m_header);

    m_searchBar = new VLMLiveSearchBar(VLMLiveSearchBar::Field::Text, this);
    m_searchTF = m_searchBar->field();
    m_enterLiveBtn = m_searchBar->enterButton();
    m_refreshBtn = m_searchBar->refreshButton();
    connect(m_searchBar, &VLMLiveSearchBar::enterRequested, this, &VLMLiveListViewController::enterLiveBtnClick);
    connect(m_searchBar, &VLMLiveSearchBar::refreshRequested, this, &VLMLiveListViewController::refreshBtnClick);
    root->addWidget(m_searchBar);

    // Both lists load whatever the mode turns out to be.
    m_tabs = new VLMLiveListTabs(m_session, this, this);
    root->addWidget(m_tabs, 1);

    // The pages fill the window below the header; the layout keeps the header on top whatever is hidden.
    if (m_pages && m_session.getWebinarLiveDetail().has_value())
        m_customVC = m_pages->meetingDetailPage(this);
    if (m_pages)
        m_companyVC = m_pages->companyPage(this);
    for (QWidget *page : {m_customVC, m_companyVC}) {
        if (!page)
            continue;
        page->setParent(this);
        page->hide();
        root->addWidget(page, 1);
    }

    if (m_session.usermodel()) {
        updateUserInfo();
    } else {
        // A token refresh at start-up or a web launch leaves no user loaded: the post-login steps load it.
        HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
        QPointer<VLMLiveListViewController> self(this);
        APPStepOne::create(m_session)->stepWithBlock([self](const std::optional<UserModel> &,
                                                            const std::optional<CDNModel> &, const QString &,
                                                            const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            if (error) {
                HNQProgressHUD::showError(error->description, self);
                return;
            }
            HNQProgressHUD::dismiss();
            self->updateUserInfo();
        });
    }
}

void VLMLiveListViewController::updateUserInfo()
{
    qInfo("updateUserInfo");
    const auto &user = m_session.usermodel();
    if (!user)
        return;
    m_name->setText(user->nickname);
    const bool hasCompany = !user->company.title.isEmpty() || !user->company.uas_company_id.isEmpty();
    const bool hasDetail = m_session.getWebinarLiveDetail().has_value();
    switch (VLMLiveListRules::homeModeFor(hasDetail, hasCompany)) {
    case VLMLiveListRules::HomeMode::Custom:
        m_company->setText(user->company.title);
        showCustom();
        break;
    case VLMLiveListRules::HomeMode::Company:
        m_company->setText(user->company.title);
        showConpany();
        break;
    case VLMLiveListRules::HomeMode::Normal:
        m_company->clear();
        showNormal();
        break;
    }
    const QPixmap placeholder = RemoteImage::defaultAvatar(m_avatar->size());
    if (user->avatar.isEmpty())
        m_avatar->setPixmap(placeholder);
    else if (VLMLiveListRules::isAbsoluteImageAddress(user->avatar))
        RemoteImage::load(m_avatar, user->avatar, placeholder);
    else
        RemoteImage::load(m_avatar, m_session.getCDNURLWithURL(user->avatar), placeholder);
    if (m_companyVC)
        m_pages->loadCompanyUrl(m_companyVC);
}

void VLMLiveListViewController::showConpany()
{
    qInfo("showConpany");
    m_mode = VLMLiveListRules::HomeMode::Company;
    applyLayout(VLMLiveListRules::layoutFor(*m_mode));
}

void VLMLiveListViewController::showNormal()
{
    qInfo("showNormal");
    m_mode = VLMLiveListRules::HomeMode::Normal;
    applyLayout(VLMLiveListRules::layoutFor(*m_mode));
}

void VLMLiveListViewController::showCustom()
{
    qInfo("showCustom");
    m_mode = VLMLiveListRules::HomeMode::Custom;
    applyLayout(VLMLiveListRules::layoutFor(*m_mode));
}

void VLMLiveListViewController::applyLayout(const VLMLiveListRules::HomeModeLayout &layout)
{
    // A mode whose page is not part of this build shows the lists in its place.
    const bool companyShown = layout.companyPage && m_companyVC;
    const bool detailShown = layout.meetingDetail && m_customVC;
    const bool tabs = layout.tabs || (layout.companyPage && !m_companyVC) || (layout.meetingDetail && !m_customVC);
    if (m_companyVC)
        m_companyVC->setVisible(companyShown);
    if (m_customVC)
        m_customVC->setVisible(detailShown);
    m_tabs->setVisible(tabs);
    m_refreshBtn->setVisible(tabs);
    m_squareBtn->setVisible(layout.squareButton);
    m_liveBtn->setVisible(layout.myLivesButton);
    if (layout.searchField)
        m_searchTF->setVisible(*layout.searchField);
    if (layout.enterButton)
        m_enterLiveBtn->setVisible(*layout.enterButton);
    m_searchBar->setVisible(m_searchTF->isVisibleTo(this) || m_enterLiveBtn->isVisibleTo(this) || tabs);
}

void VLMLiveListViewController::refreshBtnClick()
{
    m_tabs->refreshSelected();
}

void VLMLiveListViewController::avatarBtnClick(QWidget *sender)
{
    if (!m_pages)
        return;
    QPointer<QWidget> control(sender);
    QWidget *panel = m_pages->accountPanel(this, [control] {
        if (control)
            control->show();
    });
    if (!panel)
        return;
    sender->hide();
    panel->setGeometry(rect());
    panel->raise();
    panel->show();
}

void VLMLiveListViewController::liveBtnClick()
{
    m_windows.showMyLivesWindow();
}

void VLMLiveListViewController::enterLiveBtnClick()
{
    if (const auto id = VLMLiveListRules::liveIdToEnter(m_searchTF->text()))
        m_windows.launchLiveWithID(*id, QString(), this);
}

void VLMLiveListViewController::cellClickWithMode(const VLMLiveListCellModel &entry)
{
    m_windows.launchLiveWithLive(entry, this);
}
