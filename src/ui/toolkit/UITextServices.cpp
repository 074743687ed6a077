/*
 * Works out draw scales for labels. ComputeLabelScale picks a rule by fit mode and hands box
 * fitting to FitTextScale, which halves a scale interval and estimates wrapped lines from the
 * average character width instead of measuring glyphs. ClampLabelScale bounds a scale on its own,
 * and none of the three keeps state.
 */
#include "ui/toolkit/UITextServices.h"

#include <cmath>
#include <vector>

f32 FitTextScale(f32 boxWidth, f32 boxHeight, f32 unitWidth, f32 unitLineHeight, f32 maxScale, const qCTString<>& text)
{
    std::vector<u32> weights;
    const char* bytes = text.CStr();
    const u32 length = text.GetLength();
    for (u32 i = 0; i < length;)
    {
        while (i < length && bytes[i] == ' ')
            ++i;
        const u32 start = i;
        while (i < length && bytes[i] != ' ')
            ++i;
        // A word weighs its length plus one for the space after it, so "ab cde" gives 3 and 4.
        if (i > start)
            weights.push_back(i - start + 1);
    }
    if (maxScale <= 0.0f)
        return maxScale;
    // The search divides by the unit width and needs a box: without them, or with a non-finite
    // input, nothing fits above the lowest scale. An empty text takes no line at any scale.
    if (!(unitWidth > 0.0f) || !(boxWidth > 0.0f) || !(boxHeight > 0.0f) || !std::isfinite(boxWidth) ||
        !std::isfinite(boxHeight) || !std::isfinite(unitWidth) || !std::isfinite(unitLineHeight) || !std::isfinite(maxScale))
        return 0.0f;
    f32 low = 0.0f;
    f32 high = maxScale;
    f32 s = 0.0f;
    f32 remaining = 0.0f;
    for (;;)
    {
        s = low + (high - low) * 0.5f;
        const f32 perCharacter = unitWidth / f32(length) * s;
        const f64 fit = std::trunc(f64(boxWidth) / f64(perCharacter));
        // Capping the quotient keeps the conversion to an integer defined when the character width
        // is tiny. Only 95 percent of the count is used: 25 characters across give 23 per line.
        const u64 perLine = u64(std::trunc((fit > 4.0e18 ? 4.0e18 : fit) * 0.95));
        u64 lines = 0;
        if (perLine == 0)
            lines = length;
        else
        {
            lines = 1;
            u64 used = 0;
            for (const u32 weight : weights)
            {
                if (used != 0 && used + weight > perLine)
                {
                    ++lines;
                    used = 0;
                }
                used += weight;
                // A word longer than a line is broken over several: weight 25 with 10 per line
                // adds two lines and leaves 5 used on the last.
                while (used > perLine)
                {
                    used -= perLine;
                    ++lines;
                }
            }
        }
        const f32 needed = s * unitLineHeight * f32(lines);
        if (boxHeight < needed)
            high = s;
        else
            low = s;
        remaining = boxHeight - needed;
        // The search ends when the text fits with at most a third of a line to spare, or when the
        // interval is no wider than a tenth of its upper end.
        if ((remaining >= 0.0f && remaining <= s * unitLineHeight * 0.33f) || high * 0.1f >= high - low)
            break;
    }
    // If the last scale tried was too tall, low is the largest one found to fit.
    return remaining < 0.0f ? low : s;
}

f32 ComputeLabelScale(i32 fitMode, f32 c, f32 w, f32 h, f32 W, f32 H, const qCTString<>& text)
{
    if (fitMode == 0 || !(w > 0.0f))
        return c;
    switch (fitMode)
    {
    case 1:
        return w < W ? W / w * c : c;
    case 2:
        return w > W ? W / w * c : c;
    case 3:
        // Width and height were measured at scale c, so dividing by c gives the unit sizes the
        // search needs. With c as the maximum, this mode can only shrink.
        return c > 0.0f ? FitTextScale(W, H, w / c, h / c, c, text) : c;
    default:
        return W / w * c;
    }
}

f32 ClampLabelScale(f32 scale)
{
    // The negated comparison also sends NaN to the lower limit.
    if (!(scale >= 0.001f))
        return 0.001f;
    return scale > 1000.0f ? 1000.0f : scale;
}
