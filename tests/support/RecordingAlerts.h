// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// An alert presenter that writes down every alert's text (the informative text, or the message when there is none)
// instead of showing it, and answers it at once with the button `answer` (the first unless set).

#include "core/session/AlertPresenter.h"

#include <QStringList>

namespace TestSupport {

struct RecordingAlerts : AlertPresenter {
    QStringList texts;
    int answer = 0;
    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        texts.append(sheet.informative.isEmpty() ? sheet.message : sheet.informative);
        if (answered)
            answered(answer);
    }
    void showErrorToast(const QString &text) override { texts.append(text); }
    [[nodiscard]] QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
};

} // namespace TestSupport
