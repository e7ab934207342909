// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the catalog sheets share: the teal top bar with its back button, title and optional submit button, the
// white list over the catalog model, and how a sheet is shown over its opener.

#include "core/api/NQAPIBaseRequestDataModel.h"
#include "core/models/VLMLiveListCellModel.h"

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class VLMRowListView;
class QPushButton;
class QVBoxLayout;
class QWidget;
class UserSession;
class VLMCatalogItemDelegate;
class VLMCatalogModel;
class VLMScrollPaging;

namespace CatalogSheet {

// Gives the sheet its background and an edge-to-edge column layout to fill.
QVBoxLayout *prepare(QWidget *sheet, const QColor &background = Qt::white);

struct TopBar {
    QWidget *bar = nullptr;
    QPushButton *back = nullptr;
    QLabel *title = nullptr;
    QPushButton *submit = nullptr; // only when a submit text was given
};

// Adds the top bar to `layout`; the back button closes `sheet`.
TopBar addTopBar(QWidget *sheet, QVBoxLayout *layout, const QString &title, const QString &submitText = QString());

// A white list with per-pixel scrolling and single selection, added to `layout`; a page appended to its model is
// laid out at the same cost whatever the length of the list.
VLMRowListView *addList(QWidget *sheet, QVBoxLayout *layout);

// Shows the catalog model in the list through a new row delegate (returned). Selecting a one-column row hands its
// first entry to `open`; the selection is cleared at once, so the same row can be clicked again.
VLMCatalogItemDelegate *showCatalog(VLMRowListView *list, VLMCatalogModel *model,
                                    std::function<void(const VLMLiveListCellModel &entry)> open);

// The end of a list load on a sheet: the paging rule may trigger again; an error's text shows over the sheet, else
// the overlay goes. True when the reply brought data.
bool finishLoad(QWidget *sheet, VLMScrollPaging *paging, const QJsonObject &reply,
                const std::optional<NQAPIError> &error);

// Shows `sheet` as a window-modal sheet over the window of `over` (on its own without one), 350 points wide and
// the session's screen height high; the sheet is deleted when it closes.
void present(const UserSession &session, QWidget *sheet, QWidget *over);

} // namespace CatalogSheet
