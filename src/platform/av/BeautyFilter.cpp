// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/BeautyFilter.h"

#include "platform/av/GstCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace av {

namespace {

// This value cannot change on its own: the four-pixel sums in reduce(), the eighths in
// mapPositions() and the 5/8 and 7/8 weights in blend() are all written for 4.
constexpr int kFactor = 4; // the reduced plane is a quarter of the width and height
// White is stored as 255 * 16 = 4080, and blend() counts on the 16 in its final shift by 10 (8 * 8
// * 16 = 1024).
constexpr int kPrecision = 16; // the reduced plane keeps brightness in 1/16 steps

// One box pass of radius r along a line of n values, edges repeated.
void boxLine(const std::uint16_t *in, int n, int r, std::uint16_t *out)
{
    // A multiplication replaces the division for each value. For r = 3 this is 9362, so a flat
    // line of v sums to v * 65534 / 65536, and the added half brings it back to exactly v while v
    // is at most 16384; the planes blurred here stay below that.
    const std::uint32_t inverse = 65536 / std::uint32_t(2 * r + 1);
    auto at = [&](int i) { return std::uint32_t(in[std::clamp(i, 0, n - 1)]); };
    std::uint32_t sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += at(i);
    for (int i = 0; i < n; ++i) {
        out[i] = std::uint16_t((sum * inverse + 32768) >> 16);
        // The difference may be negative, but unsigned wrap-around still leaves the right sum. The
        // leaving value is read after out[i] is written, so in and out must be different lines.
        sum += at(i + r + 1) - at(i - r);
    }
}

// Neighbours and weight of each full-size position in the reduced plane: full pixel x lies at (2x - 3) / 8 there.
void mapPositions(int full, int reduced, std::vector<int> &first, std::vector<int> &second, std::vector<int> &weight)
{
    first.resize(full);
    second.resize(full);
    weight.resize(full);
    for (int x = 0; x < full; ++x) {
        // The centre of pixel x is at (x + 0.5) / 4 - 0.5 in the reduced plane, counted here in
        // eighths. Pixel 5 gives 7: between reduced pixels 0 and 1, with weight 7 for the second.
        const int eighths = 2 * x - 3;
        // Integer division would round -3 / 8 to 0, so positions before the first reduced pixel
        // get -1 by hand. Both neighbours then clamp to 0, and the weight no longer matters.
        const int i = eighths < 0 ? -1 : eighths / 8;
        first[x] = std::clamp(i, 0, reduced - 1);
        second[x] = std::clamp(i + 1, 0, reduced - 1);
        weight[x] = eighths < 0 ? 8 - ((-eighths) % 8) : eighths % 8;
    }
}

} // namespace

void BeautyFilter::setLevel(int level)
{
    // Relaxed order is enough because the number stands alone and no other data is handed over
    // with it; the next apply() picks it up.
    m_level.store(std::clamp(level, 0, kMaxLevel), std::memory_order_relaxed);
}

void BeautyFilter::setTone(int whiteness, int ruddiness)
{
    // The two values are stored separately, so a frame processed at the same moment may get the
    // new whiteness with the old ruddiness.
    m_whiteness.store(std::clamp(whiteness, 0, kMaxLevel), std::memory_order_relaxed);
    m_ruddiness.store(std::clamp(ruddiness, 0, kMaxLevel), std::memory_order_relaxed);
}

bool BeautyFilter::active() const
{
    // The probe in attach() asks this before it makes a buffer writable, so an idle filter causes
    // no copy of the frame.
    return m_level.load(std::memory_order_relaxed) > 0 || m_whiteness.load(std::memory_order_relaxed) > 0
           || m_ruddiness.load(std::memory_order_relaxed) > 0;
}

void BeautyFilter::prepareWhiteness(int whiteness)
{
    // The prepared level starts at -1, so the first call fills the table even for level 0. That
    // matters because blend() sends each pixel through the table, which at 0 must map every value
    // to itself.
    if (whiteness != m_preparedWhiteness) {
        m_preparedWhiteness = whiteness;
        // Level 9 lifts by 46 steps (45.9 rounded), so everything from 209 up becomes 255.
        const int lift = int(std::lround(0.02 * whiteness * 255.0));
        for (int v = 0; v < 256; ++v)
            m_whiten[v] = std::uint8_t(std::min(v + lift, 255));
    }
}

void BeautyFilter::prepareRuddiness(int ruddiness)
{
    if (ruddiness != m_preparedRuddiness) {
        m_preparedRuddiness = ruddiness;
        const double stretch = 1.0 + 0.04 * ruddiness;
        // Grey (128) stays where it is and other values move away from it: at level 9 the stretch
        // is 1.36, so 100 becomes 90 and 228 is cut off at 255.
        for (int v = 0; v < 256; ++v)
            m_redden[v] = std::uint8_t(std::clamp(int(std::lround(128.0 + (v - 128) * stretch)), 0, 255));
    }
}

void BeautyFilter::prepare(int level, int width, int height)
{
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        // Rounded up, so that leftover columns and rows get a reduced pixel of their own: a width
        // of 1282 gives 321, the last one covering two columns.
        m_smallWidth = (width + kFactor - 1) / kFactor;
        m_smallHeight = (height + kFactor - 1) / kFactor;
        const std::size_t reduced = std::size_t(m_smallWidth) * m_smallHeight;
        m_mean.assign(reduced, 0);
        m_share.assign(reduced, 0);
        m_squares.assign(reduced, 0);
        m_blurring.assign(reduced, 0);
        m_sums.assign(std::max(m_smallWidth, m_smallHeight), 0);
        m_squareSums.assign(m_smallWidth, 0);
        m_rowMean.assign(m_smallWidth, 0);
        m_rowShare.assign(m_smallWidth, 0);
        // Whole blocks of four, which may be wider than the picture, because blend() writes four
        // values for each reduced pixel.
        m_lineMean.assign(std::size_t(m_smallWidth) * kFactor, 0);
        m_lineShare.assign(std::size_t(m_smallWidth) * kFactor, 0);
        // Only rows need this table; blend() has the same weights for columns written out.
        mapPositions(height, m_smallHeight, m_row0, m_row1, m_rowWeight);
    }
    if (level != m_preparedLevel) {
        m_preparedLevel = level;
        // Level 1 moves flat areas a quarter of the way to the mean, level 9 all of it. The variance at which the
        // share halves grows from 49 (grain of about 7 steps) to 961 (31 steps); a pixel more than 30 to 54 steps
        // from the mean is detail and keeps its value.
        m_fullShare = int(std::lround(256.0 * (level + 2) / 11.0));
        m_halfVariance = (4 + 3 * level) * (4 + 3 * level);
        // At level 1 this is 2185: a pixel 15 steps from the mean keeps half its share (256 -
        // 128), and at 30 steps nothing is left.
        m_slope = int(std::lround(256.0 * 256.0 / (27.0 + 3.0 * level)));
    }
}

void BeautyFilter::reduce(const std::uint8_t *plane, int width, int height, int stride)
{
    // Blocks with all four columns take the fast loop; the columns left over at the right edge are
    // added to one more, narrower block.
    const int fullBlocks = width / kFactor;
    for (int sy = 0; sy < m_smallHeight; ++sy) {
        std::fill_n(m_sums.begin(), m_smallWidth, 0u);
        std::fill_n(m_squareSums.begin(), m_smallWidth, 0u);
        const int top = sy * kFactor;
        const int rows = std::min(kFactor, height - top);
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t *p = plane + std::ptrdiff_t(y) * stride;
            for (int i = 0; i < fullBlocks; ++i) {
                const std::uint32_t a = p[4 * i], b = p[4 * i + 1], c = p[4 * i + 2], d = p[4 * i + 3];
                m_sums[i] += a + b + c + d;
                m_squareSums[i] += a * a + b * b + c * c + d * d;
            }
            for (int x = fullBlocks * kFactor; x < width; ++x) {
                m_sums[fullBlocks] += p[x];
                m_squareSums[fullBlocks] += std::uint32_t(p[x]) * p[x];
            }
        }
        std::uint16_t *mean = m_mean.data() + std::ptrdiff_t(sy) * m_smallWidth;
        std::uint16_t *squares = m_squares.data() + std::ptrdiff_t(sy) * m_smallWidth;
        for (int sx = 0; sx < m_smallWidth; ++sx) {
            // Blocks at the right and bottom edges hold fewer pixels, so each is divided by its
            // real count, which is at least 1 because the reduced size is rounded up.
            const std::uint32_t count = std::uint32_t(rows * std::min(kFactor, width - sx * kFactor));
            mean[sx] = std::uint16_t(m_sums[sx] * kPrecision / count);
            // The quarter keeps the largest value at 65025 / 4 = 16256, within what the blur's
            // rounding reproduces exactly; weigh() multiplies by 4 again.
            squares[sx] = std::uint16_t(m_squareSums[sx] / (4 * count));
        }
    }
}

void BeautyFilter::blur(std::vector<std::uint16_t> &plane, int radius)
{
    const int w = m_smallWidth;
    const int h = m_smallHeight;
    const std::uint32_t inverse = 65536 / std::uint32_t(2 * radius + 1);
    auto row = [w](std::vector<std::uint16_t> &p, int y) { return p.data() + std::ptrdiff_t(y) * w; };
    // The scratch line is shared with reduce(), which has already turned its sums into the two
    // planes by now.
    std::uint32_t *sums = m_sums.data();
    // Two box passes give weights that fall off evenly and reach 2 * radius reduced pixels: at
    // radius 3 that is 6, or 24 pixels of the picture.
    for (int pass = 0; pass < 2; ++pass) {
        // Along the rows into the second plane, then down the columns back, a whole row at a time.
        for (int y = 0; y < h; ++y)
            boxLine(row(plane, y), w, radius, row(m_blurring, y));
        // The window for row 0 is summed first, with the top row repeated for the rows above the
        // picture; from there each row only adds one line and drops another.
        std::fill_n(sums, w, 0u);
        for (int i = -radius; i <= radius; ++i) {
            const std::uint16_t *in = row(m_blurring, std::clamp(i, 0, h - 1));
            for (int x = 0; x < w; ++x)
                sums[x] += in[x];
        }
        for (int y = 0; y < h; ++y) {
            std::uint16_t *out = row(plane, y);
            const std::uint16_t *enter = row(m_blurring, std::min(y + radius + 1, h - 1));
            const std::uint16_t *leave = row(m_blurring, std::max(y - radius, 0));
            for (int x = 0; x < w; ++x) {
                out[x] = std::uint16_t((sums[x] * inverse + 32768) >> 16);
                // The leaving row comes from the intermediate plane, so writing the result into
                // plane does not disturb it. A negative difference wraps and still gives the right
                // sum.
                sums[x] += enter[x] - leave[x];
            }
        }
    }
}

void BeautyFilter::weigh()
{
    // The local variance from the blurred means: E[v^2] - E[v]^2, in steps squared.
    for (std::size_t i = 0; i < m_mean.size(); ++i) {
        const int mean = m_mean[i];
        // Example: half the pixels at 100 and half at 110 give mean 1680 and squares 2762, so
        // 11048 - 11025 = 23. Truncation can push a flat area below zero (at 101: 10200 - 10201),
        // hence the lower limit of 0.
        const int variance = std::max(0, 4 * int(m_squares[i]) - (mean * mean) / (kPrecision * kPrecision));
        // With that variance of 23, level 5 gives 163 * 361 / 384 = 153. As the variance is never
        // negative, the result never exceeds the full share.
        m_share[i] = std::uint16_t(m_fullShare * m_halfVariance / (variance + m_halfVariance));
    }
}

void BeautyFilter::blend(std::uint8_t *plane, int width, int height, int stride)
{
    const int last = m_smallWidth - 1;
    int *rowMean = m_rowMean.data();
    int *rowShare = m_rowShare.data();
    std::uint8_t *lineMean = m_lineMean.data();
    std::uint16_t *lineShare = m_lineShare.data();
    for (int y = 0; y < height; ++y) {
        // Mean and share at full width: between two reduced rows first, then along the row. Full pixel 4i + k lies
        // between reduced pixels i - 1 and i (k = 0, 1) or i and i + 1 (k = 2, 3), 5/8, 7/8, 1/8 and 3/8 of the way.
        const std::ptrdiff_t upper = std::ptrdiff_t(m_row0[y]) * m_smallWidth;
        const std::ptrdiff_t lower = std::ptrdiff_t(m_row1[y]) * m_smallWidth;
        const int wy = m_rowWeight[y];
        for (int sx = 0; sx <= last; ++sx) {
            // The weights add up to 8 and the division is left to expand(), so rounding happens
            // only once.
            rowMean[sx] = m_mean[upper + sx] * (8 - wy) + m_mean[lower + sx] * wy;
            rowShare[sx] = m_share[upper + sx] * (8 - wy) + m_share[lower + sx] * wy;
        }
        // The first and last reduced pixels repeat at the edges; those between have both neighbours.
        auto expand = [&](int i, int before, int after) {
            // 8 x 8 weights and 16 steps per level: 1024 per step of brightness; 64 per step of share.
            const int m0 = rowMean[before], m1 = rowMean[i], m2 = rowMean[after];
            lineMean[4 * i] = std::uint8_t((m0 * 3 + m1 * 5 + 512) >> 10);
            lineMean[4 * i + 1] = std::uint8_t((m0 + m1 * 7 + 512) >> 10);
            lineMean[4 * i + 2] = std::uint8_t((m1 * 7 + m2 + 512) >> 10);
            lineMean[4 * i + 3] = std::uint8_t((m1 * 5 + m2 * 3 + 512) >> 10);
            const int s0 = rowShare[before], s1 = rowShare[i], s2 = rowShare[after];
            // The share can reach 256, one more than a byte holds, which is why this line is 16
            // bits wide while the mean's is 8.
            lineShare[4 * i] = std::uint16_t((s0 * 3 + s1 * 5 + 32) >> 6);
            lineShare[4 * i + 1] = std::uint16_t((s0 + s1 * 7 + 32) >> 6);
            lineShare[4 * i + 2] = std::uint16_t((s1 * 7 + s2 + 32) >> 6);
            lineShare[4 * i + 3] = std::uint16_t((s1 * 5 + s2 * 3 + 32) >> 6);
        };
        // A picture only four pixels wide has a single reduced pixel, which then serves as its own
        // neighbour on both sides.
        expand(0, 0, std::min(1, last));
        for (int i = 1; i < last; ++i)
            expand(i, i - 1, i + 1);
        if (last > 0)
            expand(last, last - 1, last);
        std::uint8_t *p = plane + std::ptrdiff_t(y) * stride;
        const int slope = m_slope;
        const std::uint8_t *whiten = m_whiten;
        for (int x = 0; x < width; ++x) {
            const int d = lineMean[x] - p[x];
            // Distance counts for each pixel on its own, on top of the area's share. At level 5, a
            // pixel of 100 with mean 105 gets 256 - 30 = 226.
            const int near = std::max(0, 256 - ((std::abs(d) * slope) >> 8));
            const int share = (lineShare[x] * near) >> 8;
            // Continuing with an area share of 153: 153 * 226 / 256 = 135, and (5 * 135 + 128) >>
            // 8 moves the pixel by 3 to 103. The share is at most 256, so the result lies between
            // pixel and mean and is a valid table index without clamping.
            p[x] = whiten[p[x] + ((d * share + 128) >> 8)];
        }
    }
}

void BeautyFilter::apply(std::uint8_t *plane, int width, int height, int stride)
{
    // Each setting is read once, so a change from another thread cannot take effect halfway
    // through a frame.
    const int level = m_level.load(std::memory_order_relaxed);
    const int whiteness = m_whiteness.load(std::memory_order_relaxed);
    if (!plane || width <= 0 || height <= 0)
        return;
    // Must come before blend(), which reads the table.
    prepareWhiteness(whiteness);
    if (level > 0 && width >= kFactor && height >= kFactor) {
        prepare(level, width, height);
        reduce(plane, width, height, stride);
        // Levels 1 to 3 use radius 1, 4 to 7 use 2, and 8 and 9 use 3. Both planes need the same
        // radius, or weigh() would subtract means taken over different areas.
        const int radius = 1 + level / 4;
        blur(m_mean, radius);
        blur(m_squares, radius);
        weigh();
        blend(plane, width, height, stride); // whitens as it goes
        // The pixels are already whitened here; going on would lift them twice.
        return;
    }
    if (whiteness == 0)
        return;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *p = plane + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            p[x] = m_whiten[p[x]];
    }
}

void BeautyFilter::applyColour(std::uint8_t *plane, int width, int height, int stride)
{
    const int ruddiness = m_ruddiness.load(std::memory_order_relaxed);
    // Stopping at 0 saves the visit to the plane, and the table is never built for that level.
    if (!plane || ruddiness == 0)
        return;
    prepareRuddiness(ruddiness);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *p = plane + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            p[x] = m_redden[p[x]];
    }
}

void BeautyFilter::attach(GstElement *element, std::shared_ptr<BeautyFilter> filter)
{
    // On the element's streaming thread: the frame layout comes with each caps event, the frames follow it.
    struct Context {
        // The probe owns the context and deletes it when it is removed, so the filter lives at
        // least as long as frames can reach it.
        std::shared_ptr<BeautyFilter> filter;
        GstVideoInfo info{};
        bool known = false;
        bool colour = false;
    };
    GstPad *pad = gst_element_get_static_pad(element, "src");
    if (!pad)
        return;
    // Caps events and buffers pass the pad in stream order, so one probe for both always has the
    // layout that belongs to the frame at hand.
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
            auto *context = static_cast<Context *>(data);
            if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
                GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
                if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
                    GstCaps *caps = nullptr;
                    gst_event_parse_caps(event, &caps);
                    // Worked out afresh for each caps event, so a change to an unsupported format
                    // turns the filter off. A pixel stride of 1 rules out packed formats, where
                    // brightness and colour share a plane.
                    context->known = caps && gst_video_info_from_caps(&context->info, caps)
                                     && GST_VIDEO_INFO_IS_YUV(&context->info)
                                     && GST_VIDEO_INFO_COMP_DEPTH(&context->info, 0) == 8
                                     && GST_VIDEO_INFO_COMP_PSTRIDE(&context->info, 0) == 1;
                    // Ruddiness needs the two colour planes each on its own (I420 and the like).
                    context->colour = context->known && GST_VIDEO_INFO_N_COMPONENTS(&context->info) >= 3
                                      && GST_VIDEO_INFO_COMP_PSTRIDE(&context->info, 1) == 1
                                      && GST_VIDEO_INFO_COMP_PSTRIDE(&context->info, 2) == 1;
                }
                return GST_PAD_PROBE_OK;
            }
            if (!context->known || !context->filter->active())
                return GST_PAD_PROBE_OK;
            // If others hold the buffer too, this returns a copy and gives up the old reference,
            // so the probe info must be pointed at the result before the pad sends it on.
            GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
            GstVideoFrame frame;
            // A frame that cannot be mapped goes on unfiltered.
            if (gst_video_frame_map(&frame, &context->info, buffer, GST_MAP_READWRITE)) {
                context->filter->apply(static_cast<std::uint8_t *>(GST_VIDEO_FRAME_COMP_DATA(&frame, 0)),
                                       GST_VIDEO_FRAME_COMP_WIDTH(&frame, 0), GST_VIDEO_FRAME_COMP_HEIGHT(&frame, 0),
                                       GST_VIDEO_FRAME_COMP_STRIDE(&frame, 0));
                // Formats with interleaved colour, such as NV12, skip this loop and still get
                // smoothing and whiteness.
                for (int c = 1; c <= 2 && context->colour; ++c)
                    context->filter->applyColour(static_cast<std::uint8_t *>(GST_VIDEO_FRAME_COMP_DATA(&frame, c)),
                                                 GST_VIDEO_FRAME_COMP_WIDTH(&frame, c),
                                                 GST_VIDEO_FRAME_COMP_HEIGHT(&frame, c),
                                                 GST_VIDEO_FRAME_COMP_STRIDE(&frame, c));
                gst_video_frame_unmap(&frame);
            }
            return GST_PAD_PROBE_OK;
        },
        new Context{std::move(filter)}, [](gpointer data) { delete static_cast<Context *>(data); });
    gst_object_unref(pad);
}

} // namespace av
