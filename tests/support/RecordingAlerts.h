// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// An alert presenter that writes down every alert's text (the informative text, or the message when there is none)
// instead of showing it, and answers it at once with its first button.

#include "core/session/AlertPresenter.h"

#include <QStringList>

namespace TestSupport {

struct RecordingAlerts : AlertPresenter {
    QStringList texts;
    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        texts.append(sheet.informative.isEmpty() ? sheet.message : sheet.informative);
        if (answered)
            answered(0);
    }
    void showErrorToast(const QString &text) override { texts.append(text); }
    [[nodiscard]] QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
};

} // namespace TestSupport
