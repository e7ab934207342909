// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the client's screens host a page of the web site: a web view that gives the bridge only to the own site's
// pages (WebSite::isOwnSite), whose bridge messages go to the shared dispatcher with the screen as the presenting
// controller, while that screen exists. And how a screen is shown as a sheet of another's window.

class QWidget;
class WebPageView;

namespace VLMWebPageHost {

// A web view inside `controller` whose bridge messages go to VLMJSManager on behalf of `controller`.
WebPageView *makeBridgedView(QWidget *controller);
// A web view inside `controller` that gives the bridge to the own site's pages; the caller handles the messages.
WebPageView *makeView(QWidget *controller);

// Shows `sheet` window-modal over the window of `over` (alone when there is none); it is deleted when closed.
void presentAsSheet(QWidget *sheet, QWidget *over);

} // namespace VLMWebPageHost
