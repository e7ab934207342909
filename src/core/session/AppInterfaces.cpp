// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/AlertPresenter.h"
#include "core/session/AppWindows.h"
#include "core/session/CatalogSheets.h"
#include "core/session/LiveConsole.h"
#include "core/session/VLMGiftPlayerReceiver.h"
#include "core/session/VLMSurveyChangeReceiver.h"

// Gives the session's interface classes the destructor bodies that their headers leave out, so
// that the destructor of an implementation has a base destructor to call.
AlertPresenter::~AlertPresenter() = default;
AppWindows::~AppWindows() = default;
CatalogSheets::~CatalogSheets() = default;
LiveConsole::~LiveConsole() = default;
VLMGiftPlayerReceiver::~VLMGiftPlayerReceiver() = default;
VLMSurveyChangeReceiver::~VLMSurveyChangeReceiver() = default;
