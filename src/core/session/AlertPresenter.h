// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the parts below the interface show an alert or a confirmation: the session, the data engines and the room hub
// describe the sheet, and the one presenter the application puts in place shows it (as a real sheet). Texts are
// always shown as plain text: they may come from a server or a peer.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

struct AlertSheet {
    enum class Icon { Warning, Information };

    Icon icon = Icon::Warning;
    QString title; // the sheet's window title
    QString message; // the main text
    QString informative; // the smaller text under it
    QStringList buttons{QStringLiteral("确定")};
    // The button that Escape and closing the sheet answer with; none when the sheet can only be answered by a
    // button.
    int cancelButton = -1;

    // "提示" asking `informative`, with "取消" (the first button, also what Escape answers) and "确定" (the second).
    [[nodiscard]] static AlertSheet confirmation(const QString &informative)
    {
        AlertSheet sheet;
        sheet.message = QStringLiteral("提示");
        sheet.informative = informative;
        sheet.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
        sheet.cancelButton = 0;
        return sheet;
    }
};

class AlertPresenter {
public:
    virtual ~AlertPresenter();

    // Shows the sheet and returns at once (no nested event loop, so it is safe from network and room callbacks):
    // window-modal on `window` when one is given, else application-modal. `answered` runs once with the index of
    // the button pressed.
    virtual void present(const AlertSheet &sheet, QObject *window, std::function<void(int button)> answered) = 0;
    // A short error note that goes away by itself.
    virtual void showErrorToast(const QString &text) = 0;
};
