// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Application windows on X11, read the way task bars read them: the window manager's client list on the root window
// (_NET_CLIENT_LIST), each window's title (_NET_WM_NAME, else WM_NAME) and icon (_NET_WM_ICON), and a picture of its
// contents from the X server. Everything read from other applications' properties is bounded. Part of the audio/video
// module: the client itself links none of the X libraries used here.
#include "platform/av/WindowSources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSysInfo>

#include <xcb/xcb.h>

// After Qt's headers: Xlib defines macros (None, Bool, Status) that Qt's own names would run into.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The reply to a request; an error (a window gone meanwhile, an area off the screen) is taken here and dropped, so
// it neither reaches the connection's event queue nor piles up there.
template <typename T, typename Cookie>
Reply<T> answer(xcb_connection_t *c, Cookie cookie, T *(*reply)(xcb_connection_t *, Cookie, xcb_generic_error_t **))
{
    xcb_generic_error_t *error = nullptr;
    Reply<T> result(reply(c, cookie, &error), &std::free);
    std::free(error);
    return result;
}

// Qt's connection to the X server, through XCB and through Xlib (one connection under both); null where windows
// cannot be captured.
QNativeInterface::QX11Application *x11()
{
    return canCaptureWindows() ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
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
// another type (unless `type` is XCB_GET_PROPERTY_TYPE_ANY) or format.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                         uint8_t format, uint32_t maxWords)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, maxWords), nullptr), &std::free);
    if (!reply || reply->type == XCB_ATOM_NONE || (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type)
        || reply->format != format)
        return {nullptr, &std::free};
    return reply;
}

// A text property as the X library reads it, whatever its encoding: STRING (Latin-1), COMPOUND_TEXT (the older
// programs' encoding of any script, such as Chinese titles of X toolkit programs), UTF8_STRING or the encoding of
// the program's locale. Several strings in one property are joined by spaces; empty when it cannot be read.
QString textOf(Display *display, const xcb_get_property_reply_t &reply)
{
    XTextProperty text;
    text.value = static_cast<unsigned char *>(xcb_get_property_value(&reply));
    text.encoding = reply.type;
    text.format = reply.format;
    text.nitems = ulong(xcb_get_property_value_length(&reply));
    char **list = nullptr;
    int count = 0;
    // A positive result counts characters that had no equivalent and were replaced: the rest is still the title.
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) < Success || !list)
        return {};
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QString::fromUtf8(list[i]));
    XFreeStringList(list);
    return parts.join(QLatin1Char(' '));
}

// The window's title: the window manager's _NET_WM_NAME (UTF-8), else the older WM_NAME in any encoding.
QString title(xcb_connection_t *c, Display *display, xcb_window_t window, const Atoms &atoms)
{
    if (auto utf8 = property(c, window, atoms.name, atoms.utf8, 8, kMaxTitleWords))
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(utf8.get())),
                                 xcb_get_property_value_length(utf8.get()))
            .trimmed();
    if (auto name = property(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 8, kMaxTitleWords))
        return textOf(display, *name).trimmed();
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

// Whether windows of `depth` keep their pixels in 32 bits in the machine's byte order, the layout the pictures are
// read in.
bool fourBytesPerPixel(xcb_connection_t *c, uint8_t depth)
{
    if (depth != 24 && depth != 32)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (setup->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
        return false;
    bool fourBytes = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            fourBytes = formats.data->bits_per_pixel == 32;
    return fourBytes;
}

// The pixels of `area` (in the window's coordinates) read from the window itself; null when the server refuses them
// (the area must be on the screen) or the window is of another pixel layout. The alpha of a 32-bit window is left
// out: a picture shows the window as it looks on the screen.
QImage readArea(xcb_connection_t *c, xcb_window_t window, uint8_t depth, const QRect &area)
{
    if (area.isEmpty() || area.width() * area.height() > kMaxContentsPixels || !fourBytesPerPixel(c, depth))
        return {};
    const auto reply = answer(c,
                              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x()), int16_t(area.y()),
                                            uint16_t(area.width()), uint16_t(area.height()), ~0u),
                              &xcb_get_image_reply);
    const int width = area.width();
    const int height = area.height();
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4)
        return {};
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}

// The window's own contents, read from the window itself rather than from the screen: under a compositing manager
// that is the whole window even where others cover it (without one, what shows of it). Null for a window of a pixel
// layout other than 32 bits per pixel in the machine's byte order (then the screen's picture of it is used).
QImage contents(xcb_connection_t *c, xcb_window_t window)
{
    const auto geometry = answer(c, xcb_get_geometry(c, window), &xcb_get_geometry_reply);
    if (!geometry)
        return {};
    return readArea(c, window, geometry->depth, QRect(0, 0, geometry->width, geometry->height));
}

} // namespace

QList<ScreenCaptureSource> windowCaptureSources(QSize thumbnailSize, QSize iconSize)
{
    QList<ScreenCaptureSource> sources;
    QNativeInterface::QX11Application *x = x11();
    xcb_connection_t *c = x ? x->connection() : nullptr;
    Display *display = x ? x->display() : nullptr;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!c || !display || !screen)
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
        source.name = title(c, display, window, atoms);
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

struct WindowFrames::Connection {
    xcb_connection_t *c = nullptr;
};

WindowFrames::WindowFrames(quint64 window) : m_window(window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = new Connection{c};
}

WindowFrames::~WindowFrames()
{
    if (m_connection)
        xcb_disconnect(m_connection->c);
    delete m_connection;
}

QImage WindowFrames::next()
{
    if (!m_connection || !m_window)
        return m_frame;
    xcb_connection_t *c = m_connection->c;
    const auto window = xcb_window_t(m_window);
    const auto geometry = answer(c, xcb_get_geometry(c, window), &xcb_get_geometry_reply);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return m_frame; // gone, or not there for a moment
    const QSize size(geometry->width, geometry->height);
    if (size.width() * size.height() > kMaxContentsPixels)
        return m_frame;
    const auto root = answer(c, xcb_get_geometry(c, geometry->root), &xcb_get_geometry_reply);
    const auto origin =
        answer(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), &xcb_translate_coordinates_reply);
    if (!root || !origin)
        return m_frame;
    // The part of the window on the screen, in the window's coordinates: only that part can be read.
    const QPoint at(origin->dst_x, origin->dst_y);
    const QRect shown = QRect(at, size).intersected(QRect(0, 0, root->width, root->height)).translated(-at);
    const QImage part = readArea(c, window, geometry->depth, shown);
    if (part.isNull())
        return m_frame;
    if (m_frame.size() != size) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(Qt::black);
        m_frame = frame;
    }
    QPainter painter(&m_frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(shown.topLeft(), part);
    painter.end();
    return m_frame;
}

} // namespace av
