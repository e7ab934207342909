// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMCreateLiveViewController.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/create/VLMCoverUpload.h"
#include "catalog/create/VLMCreateLiveRules.h"
#include "catalog/create/VLMDiseaseViewController.h"
#include "catalog/create/VLMInputTxtController.h"
#include "catalog/create/VLMSelectAccessTypeView.h"
#include "catalog/create/VLMSelectDateController.h"
#include "catalog/create/VLMSelectSpeakerController.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/RemoteImage.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int rowHeight(int type)
{
    switch (type) {
    case VLMCreateLiveModel::Cover:
        return 175;
    case VLMCreateLiveModel::Spacer:
        return 10;
    case VLMCreateLiveModel::Field:
        return 50;
    default:
        return 0;
    }
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A row's cell paints its own background with a grey line at its foot, whatever the list's style.
void styleRow(QWidget *cell, const QColor &background)
{
    cell->setObjectName(QStringLiteral("createRow"));
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->setStyleSheet(QStringLiteral("#createRow { background: %1; border-bottom: 1px solid rgb(233,233,233); }")
                            .arg(background.name()));
}

} // namespace

VLMCreateLiveViewController::VLMCreateLiveViewController(UserSession &session, const QString &jsonStr,
                                                         const QJsonObject &companySettingDic, ResultBlock resultBlock,
                                                         QWidget *parent)
    : QWidget(parent), m_session(session), m_jsonStr(jsonStr), m_companySettingDic(companySettingDic),
      m_resultBlock(std::move(resultBlock))
{
    QVBoxLayout *layout = CatalogSheet::prepare(this);
    CatalogSheet::TopBar top =
        CatalogSheet::addTopBar(this, layout, QStringLiteral("创建直播"), QStringLiteral("提交"));
    disconnect(top.back, nullptr, this, nullptr);
    connect(top.back, &QPushButton::clicked, this, &VLMCreateLiveViewController::back);
    connect(top.submit, &QPushButton::clicked, this, &VLMCreateLiveViewController::submitbtnClick);
    m_table = new QListWidget(this);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    connect(m_table, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { rowClicked(m_table->row(item)); });
    layout->addWidget(m_table, 1);

    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    const auto &user = m_session.usermodel();
    VLMCreateLiveDataEngine::companydiseaseWithcompany_id(
        user ? user->company.uas_company_id : QString(), this,
        [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                HNQProgressHUD::showError(NQBaseDataEngine::messageForError(reply, *error), this);
            } else {
                HNQProgressHUD::dismiss();
                m_diseaseArr = VLMCreateLiveDataEngine::diseasesFromReply(reply);
                createData();
            }
            emit loaded();
        });
}

void VLMCreateLiveViewController::createData()
{
    m_webDic = VLMCreateLiveRules::webDicFrom(m_jsonStr, m_companySettingDic);
    m_dataSource = VLMCreateLiveRules::createData(m_webDic, m_diseaseArr);
    reloadTable();
}

int VLMCreateLiveViewController::rowWithKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_dataSource.size(); ++i)
        if (m_dataSource.at(i).key == key)
            return int(i);
    return -1;
}

void VLMCreateLiveViewController::reloadTable()
{
    m_table->clear();
    for (qsizetype i = 0; i < m_dataSource.size(); ++i) {
        auto *item = new QListWidgetItem(m_table);
        item->setSizeHint(QSize(0, rowHeight(m_dataSource.at(i).type)));
        redrawRow(int(i));
    }
}

void VLMCreateLiveViewController::redrawRow(int row)
{
    QListWidgetItem *item = m_table->item(row);
    if (!item || row >= m_dataSource.size())
        return;
    const VLMCreateLiveModel &model = m_dataSource.at(row);
    auto *cell = new QWidget;
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(12, 0, 12, 0);
    switch (model.type) {
    case VLMCreateLiveModel::Cover: {
        auto *banner = new QLabel(cell);
        banner->setObjectName(QStringLiteral("coverBanner"));
        banner->setAlignment(Qt::AlignCenter);
        // At most its width, and no wider than the row leaves between its margins: a scroll bar beside the list
        // narrows the row, and the picture then stays whole inside the margins instead of running under the bar.
        const QSize coverSize(326, 163);
        banner->setFixedHeight(coverSize.height());
        banner->setMaximumWidth(coverSize.width());
        banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (!model.img_thumb.isEmpty()) {
            const QString address = VLMLiveListRules::isAbsoluteImageAddress(model.img_thumb)
                                        ? model.img_thumb
                                        : m_session.getCDNURLWithURL(model.img_thumb);
            RemoteImage::load(banner, address, RemoteImage::defaultAvatar(coverSize));
        } else {
            banner->setText(QStringLiteral("点击上传封面"));
            banner->setStyleSheet(QStringLiteral("background: rgb(244,244,244); color: rgb(153,153,153);"));
        }
        line->addWidget(banner);
        break;
    }
    case VLMCreateLiveModel::Field: {
        line->addWidget(plainLabel(model.leftStr, cell));
        line->addStretch(1);
        if (model.key == QLatin1String("slide")) {
            auto *toggle = new QPushButton(cell);
            toggle->setObjectName(QStringLiteral("slideSwitch"));
            toggle->setFixedSize(48, 28);
            ButtonStyle::picture(toggle,
                                 model.value == QLatin1String("1") ? QStringLiteral("on") : QStringLiteral("off"),
                                 model.leftStr, QSize(40, 28));
            connect(toggle, &QPushButton::clicked, this, [this, row] {
                if (VLMCreateLiveRules::toggleSlide(m_dataSource[row]))
                    redrawRow(row);
            });
            line->addWidget(toggle);
        } else {
            QLabel *right = plainLabel(model.rightStr, cell);
            right->setObjectName(QStringLiteral("rightLabel"));
            right->setStyleSheet(QStringLiteral("color: rgb(102,102,102);"));
            line->addWidget(right);
        }
        styleRow(cell, QColor(Qt::white));
        break;
    }
    case VLMCreateLiveModel::Spacer:
        styleRow(cell, QColor(244, 244, 244));
        break;
    default:
        break;
    }
    m_table->setItemWidget(item, cell);
}

void VLMCreateLiveViewController::rowClicked(int row)
{
    if (row < 0 || row >= m_dataSource.size())
        return;
    const VLMCreateLiveModel &model = m_dataSource.at(row);
    if (model.type == VLMCreateLiveModel::Cover) {
        selectImage();
        return;
    }
    if (model.type != VLMCreateLiveModel::Field)
        return;
    const QString &key = model.key;
    auto setText = [this, row](const QString &value, const QString &shown) {
        m_dataSource[row].value = value;
        m_dataSource[row].rightStr = shown;
        redrawRow(row);
    };
    if (key == QLatin1String("title") || key == QLatin1String("introduction")) {
        const QString title = key == QLatin1String("title") ? QStringLiteral("直播标题") : QStringLiteral("直播介绍");
        CatalogSheet::present(
            m_session, new VLMInputTxtController(title, [setText](const QString &text) { setText(text, text); }), this);
    } else if (key == QLatin1String("disease_ids")) {
        CatalogSheet::present(
            m_session, new VLMDiseaseViewController(m_diseaseArr, model.value.split(QLatin1Char(',')), setText), this);
    } else if (key == QLatin1String("speak_ids")) {
        const QJsonArray menu =
            m_webDic.value(QStringLiteral("data"))[QStringLiteral("speak")][QStringLiteral("menu")].toArray();
        CatalogSheet::present(m_session, new VLMSelectSpeakerController(m_session, menu, model.value, setText), this);
    } else if (key == QLatin1String("start_time") || key == QLatin1String("end_time")) {
        pickTime(row, key == QLatin1String("start_time"));
    } else if (key == QLatin1String("access_type")) {
        if (m_selectAccessType)
            return;
        QList<int> option;
        const QJsonValue offered =
            m_webDic.value(QStringLiteral("data"))[QStringLiteral("accesstype")][QStringLiteral("option")];
        for (const QJsonValue &code : offered.toArray())
            option.append(VLMCreateLiveRules::text(code).toInt());
        m_selectAccessType =
            new VLMSelectAccessTypeView(this, option, [this, row](const QString &type, const QString &password) {
                m_selectAccessType = nullptr;
                if (VLMCreateLiveRules::applyAccessChoice(m_dataSource[row], type, password))
                    redrawRow(row);
            });
    }
}

void VLMCreateLiveViewController::pickTime(int row, bool start)
{
    auto picked = [this, row, start](const QString &text) {
        const bool passes = start ? VLMCreateLiveRules::compareWithFirstTime(text, m_endTimeStr)
                                  : VLMCreateLiveRules::compareWithFirstTime(m_starTimeStr, text);
        if (!passes) {
            HNQProgressHUD::showError(
                start ? QStringLiteral("开始时间不能大于结束时间") : QStringLiteral("结束时间必须大于开始时间"), this);
            return;
        }
        (start ? m_starTimeStr : m_endTimeStr) = text;
        m_dataSource[row].value = text;
        m_dataSource[row].rightStr = text;
        redrawRow(row);
    };
    CatalogSheet::present(m_session, new VLMSelectDateController(m_dataSource.at(row).value, picked), this);
}

void VLMCreateLiveViewController::selectImage()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    auto *dialog = new QFileDialog(this, QStringLiteral("选择封面"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("图片 (%1)").arg(patterns.join(QLatin1Char(' '))));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        pictureTakerDidEnd(reader.read());
    });
    dialog->open();
}

void VLMCreateLiveViewController::pictureTakerDidEnd(const QImage &picture)
{
    if (picture.isNull())
        return;
    HNQProgressHUD::showMessage(QStringLiteral("上传中"), this);
    VLMCoverUpload::upload(m_session, picture, this,
                           [this](const VLMCoverUpload::Outcome &outcome) { coverDone(outcome); });
}

void VLMCreateLiveViewController::coverDone(const VLMCoverUpload::Outcome &outcome)
{
    if (!outcome.cover) {
        HNQProgressHUD::showError(outcome.error, this);
    } else if (!m_dataSource.isEmpty()) {
        HNQProgressHUD::dismiss();
        VLMCreateLiveModel &cover = m_dataSource.first();
        cover.value = outcome.cover->thumb;
        cover.img = outcome.cover->file;
        cover.img_thumb = outcome.cover->thumb;
        cover.img_small = outcome.cover->small;
        cover.img_little = outcome.cover->little;
        redrawRow(0);
    }
    emit coverUploaded();
}

void VLMCreateLiveViewController::submitbtnClick()
{
    const VLMCreateLiveRules::Submit submit = VLMCreateLiveRules::submitParams(m_dataSource, m_webDic);
    if (!submit.alert.isEmpty()) {
        PZSingleton::showAlertWithContent(submit.alert, window());
        return;
    }
    HNQProgressHUD::showMessage(QStringLiteral("请求中"), this);
    VLMCreateLiveDataEngine::creatLiveWithparm(
        submit.params, this, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                HNQProgressHUD::showError(NQBaseDataEngine::messageForError(reply, *error), this);
                emit submitted();
                return;
            }
            HNQProgressHUD::dismiss();
            emit submitted();
            ResultBlock result = m_resultBlock;
            close();
            if (result)
                result(QStringLiteral("创建成功"));
        });
}

void VLMCreateLiveViewController::back()
{
    close();
}
