// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Qt's own texts (the file dialogs, the standard buttons, the menus of text fields) in Chinese, from the translations
// the system's Qt ships (on Debian the package qt6-translations-l10n). One file is loaded, mapped rather than read.

class QCoreApplication;

namespace QtTranslations {

// Installs Qt's Chinese texts on the application; false when the system has none (Qt's texts then stay English).
bool install(QCoreApplication &app);

} // namespace QtTranslations
