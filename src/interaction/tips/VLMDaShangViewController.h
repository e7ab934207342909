// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The tip panel: four preset amounts (1, 5, 10, 50 V币) or an own amount, the balance line and "确认打赏". An
// opener (the console's bottom bar, the recording viewer) makes one on first use, sets the live before each
// showing and lays it over its view with showIn (or makes it its child and shows it); the close button and a
// successful tip hide it again, and it can be shown again. The own amount must be a positive whole number. The
// balance is the session's user's, lowered there after a tip.

#include "core/api/NQBaseDataEngine.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class UserSession;

class VLMDaShangViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMDaShangViewController(UserSession &session, QWidget *parent = nullptr);

    void setLiveID(const QString &liveID) { m_liveID = liveID; }
    [[nodiscard]] QString liveID() const { return m_liveID; }
    // Lays the panel over the whole of `view` (following its size) and shows it.
    void showIn(QWidget *view);

    void btntb1Handler();
    void btntb5Handler();
    void btntb10Handler();
    void btntb50Handler();
    void btnEnterHandler();
    void btnCloseHandler();
    // The stub's name for the close button.
    void closeBtnClick() { btnCloseHandler(); }
    void resetAllButton();
    void resetAllButtonExcept(QPushButton *button);

    [[nodiscard]] QString tbValaue() const { return m_tbValaue; }
    [[nodiscard]] QLineEdit *amountField() const { return m_tbTF; }
    [[nodiscard]] QLabel *tbLabel() const { return m_tbLabel; }
    [[nodiscard]] QPushButton *presetButton(int amount) const;
    [[nodiscard]] QPushButton *enterButton() const { return m_btnEnter; }
    [[nodiscard]] QWidget *bgView() const { return m_bgView; }

    // The amount a typed text stands for: a positive whole number of V币 (at most 9 digits), as text; none
    // otherwise.
    [[nodiscard]] static std::optional<QString> ownAmount(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showBalance();
    void presetClicked(QPushButton *button, const QString &amount);
    void takeOff();

    UserSession &m_session;
    QString m_liveID;
    QString m_tbValaue;
    QPushButton *m_btnTb1 = nullptr;
    QPushButton *m_btnTb5 = nullptr;
    QPushButton *m_btnTb10 = nullptr;
    QPushButton *m_btnTb50 = nullptr;
    QLineEdit *m_tbTF = nullptr;
    QLabel *m_tbLabel = nullptr;
    QPushButton *m_btnEnter = nullptr;
    QPushButton *m_btnClose = nullptr;
    QWidget *m_bgView = nullptr;
    std::shared_ptr<NQBaseDataEngine> m_request;
    bool m_sending = false;
};
