// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Skin smoothing for the camera picture, at a cost that does not depend on the level. The brightness plane is
// averaged down to a quarter of its width and height, with the average of its squares beside it; both are blurred
// there with running box sums (two passes, so the blur is smooth and its width costs nothing), which gives each spot
// of the picture its local mean and how much the brightness varies around it. Each pixel then moves towards the
// local mean by a share that is large where the picture is flat (skin and its grain) and small where it varies much
// (eyes, hair, outlines), and smaller still for a pixel far from the mean, so edges keep their contrast. The level
// (1-9) sets the share and the blur width; 0 leaves the picture untouched.
//
// Whiteness and ruddiness (0-9) are done in the same visit of each pixel: whiteness lifts the brightness by 5.1 steps
// per level (2 % of the range), ruddiness stretches both colour planes away from grey by 4 % per level. At 0 they
// cost nothing.
//
// A filter belongs to one stream: apply() and applyColour() run on that stream's thread; setLevel() and setTone()
// may be called from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

using GstElement = struct _GstElement;

namespace av {

class BeautyFilter {
public:
    static constexpr int kMaxLevel = 9;

    void setLevel(int level);
    [[nodiscard]] int level() const { return m_level.load(std::memory_order_relaxed); }
    void setTone(int whiteness, int ruddiness);
    // Something to do: smoothing, whiteness or ruddiness.
    [[nodiscard]] bool active() const;

    // Smooths and whitens an 8-bit brightness plane in place.
    void apply(std::uint8_t *plane, int width, int height, int stride);
    // Applies the ruddiness to an 8-bit colour plane (U or V) in place.
    void applyColour(std::uint8_t *plane, int width, int height, int stride);

    // Runs the filter on every frame leaving element (whose output must be planar YUV with 8-bit brightness).
    static void attach(GstElement *element, std::shared_ptr<BeautyFilter> filter);

private:
    void prepare(int level, int width, int height);
    void reduce(const std::uint8_t *plane, int width, int height, int stride);
    void blur(std::vector<std::uint16_t> &plane, int radius);
    void weigh();
    void blend(std::uint8_t *plane, int width, int height, int stride);
    void prepareWhiteness(int whiteness);
    void prepareRuddiness(int ruddiness);

    std::atomic<int> m_level{0};
    std::atomic<int> m_whiteness{0};
    std::atomic<int> m_ruddiness{0};
    // Brightness and colour values after whiteness and ruddiness, for the levels they were made for.
    int m_preparedWhiteness = -1;
    int m_preparedRuddiness = -1;
    std::uint8_t m_whiten[256] = {};
    std::uint8_t m_redden[256] = {};
    int m_preparedLevel = -1;
    int m_width = 0;
    int m_height = 0;
    int m_smallWidth = 0;
    int m_smallHeight = 0;
    // The reduced planes: mean brightness in 1/16 steps, then the share (0-256) each spot moves towards it; mean of
    // the squares in steps of 4; a plane for the blur's intermediate results.
    std::vector<std::uint16_t> m_mean;
    std::vector<std::uint16_t> m_share;
    std::vector<std::uint16_t> m_squares;
    std::vector<std::uint16_t> m_blurring;
    // Lines of scratch: sums, and the mean and share at full width.
    std::vector<std::uint32_t> m_sums;
    std::vector<std::uint32_t> m_squareSums;
    std::vector<int> m_rowMean;
    std::vector<int> m_rowShare;
    std::vector<std::uint8_t> m_lineMean;
    std::vector<std::uint16_t> m_lineShare;
    // Per full-size row: the two reduced neighbours and the weight (0-8) of the second.
    std::vector<int> m_row0, m_row1, m_rowWeight;
    // What the level sets: the largest share, the variance at which the share halves, and how fast a pixel's share
    // falls with its distance from the mean (in 1/256 per step, down to nothing at the distance limit).
    int m_fullShare = 0;
    int m_halfVariance = 0;
    int m_slope = 0;
};

} // namespace av
