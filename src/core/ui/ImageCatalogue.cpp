// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/ImageCatalogue.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRawFont>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcImages, "velmora.images", QtInfoMsg)

namespace ImageCatalogue {
namespace {

// The glyphs of the icon font (Material Design Icons) by their code points.
namespace Glyph {
constexpr char16_t Share = 0xe80d;
constexpr char16_t Paid = 0xf041;
constexpr char16_t CardGiftcard = 0xe8f6;
constexpr char16_t PanTool = 0xe925;
constexpr char16_t Mic = 0xe029;
constexpr char16_t MicOff = 0xe02b;
constexpr char16_t Videocam = 0xe04b;
constexpr char16_t VideocamOff = 0xe04c;
constexpr char16_t ScreenShare = 0xe0e2;
constexpr char16_t StopScreenShare = 0xe0e3;
constexpr char16_t Poll = 0xe801;
constexpr char16_t GridView = 0xe9b0;
constexpr char16_t ViewQuilt = 0xe8f1;
constexpr char16_t People = 0xe7fb;
constexpr char16_t Slideshow = 0xe41b;
constexpr char16_t Settings = 0xe8b8;
constexpr char16_t SignalBars3 = 0xe202; // signal_cellular_alt
constexpr char16_t SignalBars2 = 0xebe3; // signal_cellular_alt_2_bar
constexpr char16_t SignalBars1 = 0xebdf; // signal_cellular_alt_1_bar
constexpr char16_t SignalNone = 0xf0ac; // signal_cellular_connected_no_internet_0_bar
constexpr char16_t SignalUnknown = 0xf062; // signal_cellular_nodata
constexpr char16_t VolumeMute = 0xe04e;
constexpr char16_t VolumeDown = 0xe04d;
constexpr char16_t VolumeUp = 0xe050;
constexpr char16_t ToggleOn = 0xe9f6;
constexpr char16_t ToggleOff = 0xe9f5;
constexpr char16_t Wechat = 0xea81;
constexpr char16_t Language = 0xe894;
constexpr char16_t Tv = 0xe333;
constexpr char16_t Edit = 0xe3c9;
constexpr char16_t Close = 0xe5cd;
constexpr char16_t Dot = 0xe061; // fiber_manual_record
constexpr char16_t Palette = 0xe40a;
constexpr char16_t DeleteSweep = 0xe16c;
constexpr char16_t PlayArrow = 0xe037;
constexpr char16_t Pause = 0xe034;
constexpr char16_t Bookmark = 0xe866;
constexpr char16_t CloudUpload = 0xe2c3;
constexpr char16_t Folder = 0xe2c7;
constexpr char16_t Description = 0xe873;
constexpr char16_t CheckCircle = 0xe86c;
constexpr char16_t CheckCircleOutline = 0xe92d;
constexpr char16_t HighlightOff = 0xe888;
constexpr char16_t MonetizationOn = 0xe263;
constexpr char16_t Person = 0xe7fd;
constexpr char16_t Image = 0xe3f4;
constexpr char16_t Refresh = 0xe5d5;
constexpr char16_t ChevronLeft = 0xe5cb;
constexpr char16_t ChevronRight = 0xe5cc;
} // namespace Glyph

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBrand = 0xff00948c; // the brand teal
constexpr QRgb kAmber = 0xffffb300; // something the user turned on that others see: a raised hand, a share
constexpr QRgb kRed = 0xfff05a5a; // something turned off: microphone, camera
constexpr QRgb kGreen = 0xff4cd964;
constexpr QRgb kVoiceGreen = 0xff9dd839;
constexpr QRgb kOrange = 0xffff8c00;
constexpr QRgb kGrey = 0xff9aa0aa;
constexpr QRgb kDarkGrey = 0xff3c3c3c;
constexpr QRgb kBlue = 0xff4a90e2;

// What lies behind the glyph: nothing, a disc in the centred square, or the whole rectangle filled.
enum class Backdrop { None, Disc, Fill };

struct Picture {
    const char *name; // UTF-8
    char16_t glyph; // 0: the application icon
    QRgb ink;
    // The glyph's em square against the centred square: above 1 for glyphs that leave much of their em empty (a
    // switch is a flat shape), so that they fill a small view.
    qreal scale = 1.0;
    Backdrop backdrop = Backdrop::None;
    QRgb backdropColour = 0;
};

// Every image of the client. Pictures on the console's dark bars and menus are white; their "_d" partners show the
// other state of the same control; "_selected" pictures are the brand colour on the selected row's white.
const Picture kPictures[] = {
    // application and overlays
    {"barImage", 0, 0},
    {"success", Glyph::CheckCircleOutline, kWhite},
    {"error", Glyph::HighlightOff, kWhite},
    {"defaultAvatar", Glyph::Person, kWhite, 0.72, Backdrop::Disc, 0xffc4c9d1},
    {"defaultImage", Glyph::Image, 0xffa0a6b0, 0.45, Backdrop::Fill, 0xffe2e5ea},
    {"close02", Glyph::Close, kWhite},
    // bottom tool bar
    {"liveBottom_1", Glyph::Share, kWhite},
    {"liveBottom_2", Glyph::Paid, kWhite},
    {"gift", Glyph::CardGiftcard, kWhite},
    {"liveBottom_3", Glyph::PanTool, kWhite},
    {"liveBottom_3_d", Glyph::PanTool, kAmber},
    {"liveBottom_4", Glyph::Mic, kWhite},
    {"liveBottom_4_d", Glyph::MicOff, kRed},
    {"liveBottom_5", Glyph::Videocam, kWhite},
    {"liveBottom_5_d", Glyph::VideocamOff, kRed},
    {"liveBottom_6", Glyph::ScreenShare, kWhite},
    {"liveBottom_6_d", Glyph::StopScreenShare, kAmber},
    {"icon_sursey", Glyph::Poll, kWhite},
    {"均分", Glyph::GridView, kWhite},
    {"讲者", Glyph::ViewQuilt, kWhite},
    // side menu
    {"people_default", Glyph::People, kWhite},
    {"people_selected", Glyph::People, kBrand},
    {"ppt_default", Glyph::Slideshow, kWhite},
    {"ppt_selected", Glyph::Slideshow, kBrand},
    {"videoSeting_default", Glyph::Settings, kWhite},
    {"videoSeting_selected", Glyph::Settings, kBrand},
    {"quality", Glyph::SignalBars3, kGreen},
    {"quality_red", Glyph::SignalBars3, kRed},
    // video tile: cover, muted microphone, network quality 0 (unknown) to 6 (down), speaking indicator
    {"camera_close", Glyph::VideocamOff, 0xff808080},
    {"mute_s", Glyph::MicOff, 0xffe5484d, 0.8, Backdrop::Disc, 0xe6ffffff},
    {"net_signal_0", Glyph::SignalUnknown, kGrey},
    {"net_signal_1", Glyph::SignalBars3, kGreen},
    {"net_signal_2", Glyph::SignalBars3, kVoiceGreen},
    {"net_signal_3", Glyph::SignalBars2, kAmber},
    {"net_signal_4", Glyph::SignalBars1, kOrange},
    {"net_signal_5", Glyph::SignalBars1, kRed},
    {"net_signal_6", Glyph::SignalNone, kRed},
    {"voice1", Glyph::VolumeMute, kVoiceGreen},
    {"voice2", Glyph::VolumeDown, kVoiceGreen},
    {"voice3", Glyph::VolumeUp, kVoiceGreen},
    // online row: switches, platforms, raised hand
    {"on", Glyph::ToggleOn, kBrand, 1.5},
    {"off", Glyph::ToggleOff, kGrey, 1.5},
    {"111111", Glyph::Wechat, 0xff09bb07, 1.2},
    {"222222", Glyph::Language, kBlue, 1.2},
    {"platform_tv", Glyph::Tv, 0xff6b7a8f, 1.2},
    {"hand_raised", Glyph::PanTool, 0xfff59e00, 1.25},
    // settings window switches
    {"on02", Glyph::ToggleOn, kBrand, 1.5},
    {"off02", Glyph::ToggleOff, kGrey, 1.5},
    // pen toolbar: the three widths are dots of three sizes
    {"startDraw", Glyph::Edit, kWhite},
    {"closeDraw", Glyph::Close, kWhite},
    {"big", Glyph::Dot, kWhite, 0.9},
    {"center", Glyph::Dot, kWhite, 0.6},
    {"small", Glyph::Dot, kWhite, 0.35},
    {"selectColor", Glyph::Palette, kWhite},
    {"clearLLine", Glyph::DeleteSweep, kDarkGrey},
    // slide pane, thumbnails and page video
    {"视频播放", Glyph::PlayArrow, kWhite},
    {"closeVideo", Glyph::Close, kWhite},
    {"videoPause", Glyph::Pause, kWhite},
    {"pptPagebg", Glyph::Bookmark, 0xff8a8f99},
    {"pptPagebgSelected", Glyph::Bookmark, kBrand},
    // materials panel and file library
    {"upload", Glyph::CloudUpload, kWhite},
    {"refresh", Glyph::Refresh, 0xff505050},
    {"icon_file_dir", Glyph::Folder, 0xffffc107},
    {"icon_file", Glyph::Description, kBlue},
    {"icon_select", Glyph::CheckCircle, kBrand},
    // tip panel
    {"dashangdefault", Glyph::MonetizationOn, kAmber},
    {"close", Glyph::Close, 0xff787878},
    // company catalog: the arrows of a row of lives
    {"previous", Glyph::ChevronLeft, kWhite},
    {"next", Glyph::ChevronRight, kWhite},
    // department picker
    {"keshi_select", Glyph::CheckCircle, kBrand},
};

const QHash<QString, const Picture *> &pictures()
{
    static const QHash<QString, const Picture *> byName = [] {
        QHash<QString, const Picture *> table;
        for (const Picture &picture : kPictures)
            table.insert(QString::fromUtf8(picture.name), &picture);
        return table;
    }();
    return byName;
}

const Picture *find(const QString &name)
{
    const Picture *picture = pictures().value(name);
    if (!picture) {
        qCWarning(lcImages).noquote() << "unknown image name" << name;
        if (qEnvironmentVariableIsSet("VELMORA_STRICT_IMAGES"))
            qFatal("unknown image name \"%s\"", qPrintable(name));
    }
    return picture;
}

// The icon font, loaded from the resources on first use. Glyph outlines are kept in a unit square.
class IconFont {
public:
    static IconFont &instance()
    {
        static IconFont font;
        return font;
    }

    // The glyph's outline scaled to the unit square; empty when the font lacks it.
    const QPainterPath &outline(char16_t glyph)
    {
        auto it = m_outlines.find(glyph);
        if (it != m_outlines.end())
            return *it;
        QPainterPath path;
        const QList<quint32> indexes = m_font.glyphIndexesForString(QString(QChar(glyph)));
        if (m_font.isValid() && indexes.size() == 1 && indexes.first() != 0) {
            // The glyphs are drawn on a square em box whose top is the ascent above the baseline.
            const qreal em = m_font.pixelSize();
            QTransform toUnit;
            toUnit.scale(1.0 / em, 1.0 / em);
            toUnit.translate(0, m_font.ascent());
            path = toUnit.map(m_font.pathForGlyph(indexes.first()));
        }
        return *m_outlines.insert(glyph, path);
    }

private:
    IconFont()
    {
        QFile file(QStringLiteral(":/velmora/images/MaterialIcons-Regular.ttf"));
        if (file.open(QIODevice::ReadOnly))
            m_font.loadFromData(file.readAll(), kDesignSize, QFont::PreferNoHinting);
        if (!m_font.isValid())
            qCWarning(lcImages) << "the icon font is missing from the resources";
    }

    static constexpr qreal kDesignSize = 96;
    QRawFont m_font;
    QHash<char16_t, QPainterPath> m_outlines;
};

QSvgRenderer &applicationIcon()
{
    static QSvgRenderer renderer(QStringLiteral(":/velmora/images/velmora.svg"));
    return renderer;
}

QColor inkFor(const Picture &picture, State state)
{
    const QColor ink = QColor::fromRgba(picture.ink);
    switch (state) {
    case State::Selected:
        return picture.ink == kBrand ? ink.darker(140) : QColor::fromRgba(kBrand);
    case State::Hover:
        // White pictures take a light tint of the brand colour; others lighten.
        return ink.lightness() > 230 ? QColor(178, 235, 230, ink.alpha()) : ink.lighter(130);
    case State::Normal:
    case State::Dimmed:
        break;
    }
    return ink;
}

void draw(QPainter &painter, const QRectF &rect, const Picture &picture, State state)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (state == State::Dimmed)
        painter.setOpacity(painter.opacity() * 0.35);
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    if (picture.glyph == 0) {
        applicationIcon().render(&painter, square);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    if (picture.backdrop == Backdrop::Fill)
        painter.fillRect(rect, QColor::fromRgba(picture.backdropColour));
    else if (picture.backdrop == Backdrop::Disc) {
        painter.setBrush(QColor::fromRgba(picture.backdropColour));
        painter.drawEllipse(square);
    }
    const qreal glyphSide = side * picture.scale;
    QTransform place;
    place.translate(square.center().x() - glyphSide / 2, square.center().y() - glyphSide / 2);
    place.scale(glyphSide, glyphSide);
    painter.fillPath(place.map(IconFont::instance().outline(picture.glyph)), inkFor(picture, state));
    painter.restore();
}

// The picture drawn on `pixels` device pixels at `ratio` of them to a device-independent pixel; kept in the
// application's pixmap cache.
QPixmap drawn(const QString &name, const Picture &picture, const QSize &pixels, qreal ratio, State state)
{
    if (pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("velmora-image:%1:%2:%3x%4@%5")
                            .arg(name)
                            .arg(int(state))
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap result(pixels);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        draw(painter, QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), picture, state);
    }
    QPixmapCache::insert(key, result);
    return result;
}

State stateFor(QIcon::Mode mode)
{
    switch (mode) {
    case QIcon::Disabled:
        return State::Dimmed;
    case QIcon::Active:
        return State::Hover;
    case QIcon::Selected:
        return State::Selected;
    case QIcon::Normal:
        break;
    }
    return State::Normal;
}

class CatalogueIconEngine final : public QIconEngine {
public:
    explicit CatalogueIconEngine(QString name) : m_name(std::move(name)) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        ImageCatalogue::paint(painter, rect, m_name, stateFor(mode));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    // Any size can be drawn; these are the ones a window's icon is handed to the window system in (each is drawn
    // when a window is made, so the list is kept short).
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)};
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels here, `scale` their ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const Picture *picture = find(m_name);
        return picture ? drawn(m_name, *picture, size, scale, stateFor(mode)) : QPixmap();
    }
    QIconEngine *clone() const override { return new CatalogueIconEngine(m_name); }
    QString key() const override { return QStringLiteral("velmora-catalogue"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return false; }

private:
    QString m_name;
};

} // namespace

bool contains(const QString &name)
{
    return pictures().contains(name);
}

bool check(const QString &name)
{
    return find(name) != nullptr;
}

QStringList names()
{
    QStringList all;
    for (const Picture &picture : kPictures)
        all.append(QString::fromUtf8(picture.name));
    return all;
}

QIcon icon(const QString &name)
{
    if (!find(name))
        return {};
    return QIcon(new CatalogueIconEngine(name));
}

QPixmap pixmap(const QString &name, const QSize &size, State state, qreal devicePixelRatio)
{
    const Picture *picture = find(name);
    if (!picture || size.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : qApp ? qApp->devicePixelRatio() : 1.0;
    return drawn(name, *picture, size * ratio, ratio, state);
}

void paint(QPainter *painter, const QRectF &rect, const QString &name, State state)
{
    if (const Picture *picture = find(name); picture && painter)
        draw(*painter, rect, *picture, state);
}

} // namespace ImageCatalogue
