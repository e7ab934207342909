// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/AlertPresenter.h"
#include "core/session/AppWindows.h"
#include "core/session/CatalogSheets.h"
#include "core/session/LiveConsole.h"

AlertPresenter::~AlertPresenter() = default;
AppWindows::~AppWindows() = default;
CatalogSheets::~CatalogSheets() = default;
LiveConsole::~LiveConsole() = default;
