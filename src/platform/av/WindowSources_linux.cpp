// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Application windows on X11, read the way task bars read them: the window manager's client list on the root window
// (_NET_CLIENT_LIST), each window's title (_NET_WM_NAME, else WM_NAME) and icon (_NET_WM_ICON), and a picture of its
// contents from the X server. Everything read from other applications' properties is bounded.
#include "platform/av/WindowSources.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace av {
namespace {

constexpr uint32_t kMaxWindows = 4096; // entries of the client list read
constexpr uint32_t kMaxTitleWords = 256; // 1 KiB of title
constexpr uint32_t kMaxIconWords = 512 * 512; // all sizes of one icon together, in 32-bit words
constexpr uint32_t kMaxIconSide = 1024;
constexpr int kMaxContentsPixels = 2 * 3840 * 2160; // a larger window is not read whole for its thumbnail

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct Atoms {
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t icon = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    xcb_atom_t typeNormal = XCB_ATOM_NONE;
    xcb_atom_t typeDialog = XCB_ATOM_NONE;
};

Atoms internAtoms(xcb_connection_t *c)
{
    Atoms atoms;
    const std::pair<const char *, xcb_atom_t *> names[] = {{"_NET_CLIENT_LIST", &atoms.clientList},
                                                           {"_NET_WM_NAME", &atoms.name},
                                                           {"UTF8_STRING", &atoms.utf8},
                                                           {"_NET_WM_ICON", &atoms.icon},
                                                           {"_NET_WM_WINDOW_TYPE", &atoms.type},
                                                           {"_NET_WM_WINDOW_TYPE_NORMAL", &atoms.typeNormal},
                                                           {"_NET_WM_WINDOW_TYPE_DIALOG", &atoms.typeDialog}};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(names[i].first)), names[i].first);
    for (size_t i = 0; i < std::size(names); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr), &std::free);
        if (reply)
            *names[i].second = reply->atom;
    }
    return atoms;
}

// A property of at most `maxWords` 32-bit words (or as many bytes for 8-bit formats); null when absent or of
// another type or format.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                         uint8_t format, uint32_t maxWords)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, maxWords), nullptr), &std::free);
    if (!reply || reply->type != type || reply->format != format)
        return {nullptr, &std::free};
    return reply;
}

QString title(xcb_connection_t *c, xcb_window_t window, const Atoms &atoms)
{
    if (auto utf8 = property(c, window, atoms.name, atoms.utf8, 8, kMaxTitleWords))
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(utf8.get())),
                                 xcb_get_property_value_length(utf8.get()))
            .trimmed();
    if (auto latin1 = property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, kMaxTitleWords))
        return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(latin1.get())),
                                   xcb_get_property_value_length(latin1.get()))
            .trimmed();
    return {};
}

// Windows without a type are application windows; otherwise the type they prefer must be normal or dialog.
bool isApplicationWindow(xcb_connection_t *c, xcb_window_t window, const Atoms &atoms)
{
    auto types = property(c, window, atoms.type, XCB_ATOM_ATOM, 32, 16);
    if (!types || xcb_get_property_value_length(types.get()) < int(sizeof(xcb_atom_t)))
        return true;
    const xcb_atom_t preferred = *static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get()));
    return preferred == atoms.typeNormal || preferred == atoms.typeDialog;
}

// _NET_WM_ICON holds one or more pictures, each as width, height and width * height ARGB words. Takes the smallest
// that covers `size`, else the largest.
QImage icon(xcb_connection_t *c, xcb_window_t window, const Atoms &atoms, QSize size)
{
    auto prop = property(c, window, atoms.icon, XCB_ATOM_CARDINAL, 32, kMaxIconWords);
    if (!prop)
        return {};
    const auto *words = static_cast<const uint32_t *>(xcb_get_property_value(prop.get()));
    const size_t count = size_t(xcb_get_property_value_length(prop.get())) / sizeof(uint32_t);
    const uint32_t *best = nullptr;
    uint32_t bestWidth = 0;
    uint32_t bestHeight = 0;
    for (size_t at = 0; at + 2 <= count;) {
        const uint32_t w = words[at];
        const uint32_t h = words[at + 1];
        if (w == 0 || h == 0 || w > kMaxIconSide || h > kMaxIconSide || size_t(w) * h > count - at - 2)
            break;
        const bool covers = int(w) >= size.width() && int(h) >= size.height();
        const bool bestCovers = best && int(bestWidth) >= size.width() && int(bestHeight) >= size.height();
        if (!best || (covers && (!bestCovers || w * h < bestWidth * bestHeight))
            || (!covers && !bestCovers && w * h > bestWidth * bestHeight)) {
            best = words + at + 2;
            bestWidth = w;
            bestHeight = h;
        }
        at += 2 + size_t(w) * h;
    }
    if (!best)
        return {};
    QImage image(int(bestWidth), int(bestHeight), QImage::Format_ARGB32);
    for (uint32_t y = 0; y < bestHeight; ++y)
        std::copy_n(best + size_t(y) * bestWidth, bestWidth, reinterpret_cast<uint32_t *>(image.scanLine(int(y))));
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The window's own contents, read from the window itself rather than from the screen: under a compositing manager
// that is the whole window even where others cover it (without one, what shows of it). Null for a window of a pixel
// layout other than 32 bits per pixel in the machine's byte order (then the screen's picture of it is used).
QImage contents(xcb_connection_t *c, xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                             &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0 || (geometry->depth != 24 && geometry->depth != 32)
        || int(geometry->width) * int(geometry->height) > kMaxContentsPixels)
        return {};
    const xcb_setup_t *setup = xcb_get_setup(c);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (setup->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
        return {};
    bool fourBytes = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == geometry->depth)
            fourBytes = formats.data->bits_per_pixel == 32;
    if (!fourBytes)
        return {};
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c,
                                                           xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                                         geometry->width, geometry->height, ~0u),
                                                           nullptr),
                                       &std::free);
    const int width = geometry->width;
    const int height = geometry->height;
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4)
        return {};
    // The alpha of a 32-bit window is left out: a thumbnail shows the window as it looks on the screen.
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}

} // namespace

bool canCaptureWindows()
{
    return connection() != nullptr;
}

QList<ScreenCaptureSource> windowCaptureSources(QSize thumbnailSize, QSize iconSize)
{
    QList<ScreenCaptureSource> sources;
    xcb_connection_t *c = connection();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!c || !screen)
        return sources;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(setup);
    if (!roots.rem)
        return sources;
    const Atoms atoms = internAtoms(c);
    if (atoms.clientList == XCB_ATOM_NONE)
        return sources;
    auto list = property(c, roots.data->root, atoms.clientList, XCB_ATOM_WINDOW, 32, kMaxWindows);
    if (!list)
        return sources;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = windows[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
        // A window that is gone, unmapped (minimised) or under an unmapped parent has no contents to capture.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (!isApplicationWindow(c, window, atoms))
            continue;
        ScreenCaptureSource source;
        source.type = ScreenCaptureSource::Window;
        source.name = title(c, window, atoms);
        if (source.name.isEmpty())
            continue;
        source.icon = icon(c, window, atoms, iconSize);
        QImage picture = contents(c, window);
        if (picture.isNull())
            picture = screen->grabWindow(WId(window)).toImage();
        if (!picture.isNull())
            source.thumbnail = picture.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        source.sourceId = QVariant::fromValue(quint64(window));
        sources.append(source);
    }
    return sources;
}

quint64 windowIdOf(const ScreenCaptureSource &source)
{
    return source.type == ScreenCaptureSource::Window ? source.sourceId.toULongLong() : 0;
}

} // namespace av
