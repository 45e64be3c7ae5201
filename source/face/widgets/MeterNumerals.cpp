#include "face/widgets/MeterNumerals.h"

namespace zr
{
std::vector<juce::Rectangle<float>> MeterNumerals::boxesAt (const std::vector<float>& designWidths, float scale,
                                                            float designHeight, const std::vector<Numeral>& numerals,
                                                            juce::Range<float> span)
{
    std::vector<juce::Rectangle<float>> boxes;
    for (size_t i = 0; i < numerals.size(); ++i)
    {
        // The end numerals would run under the window frame: they move inwards just enough.
        const auto width = juce::jmin (designWidths[i] * scale + 2.0f * slack, span.getLength());
        auto centre = numerals[i].place;
        centre.x = juce::jlimit (span.getStart() + 0.5f * width, span.getEnd() - 0.5f * width, centre.x);
        boxes.push_back (juce::Rectangle<float> (width, designHeight * scale).withCentre (centre));
    }
    return boxes;
}

int MeterNumerals::crowdedPair (const std::vector<juce::Rectangle<float>>& boxes, const std::vector<bool>& shown,
                                float clearance)
{
    int worst = -1, previous = -1;
    float worstGap = clearance;
    for (int i = 0; i < (int) boxes.size(); ++i)
    {
        if (! shown[(size_t) i])
            continue;
        if (previous >= 0)
        {
            // Between the texts: the boxes' slack does not count.
            const auto clear = boxes[(size_t) i].getX() - boxes[(size_t) previous].getRight() + 2.0f * slack;
            if (clear < worstGap)
            {
                worstGap = clear;
                worst = previous;
            }
        }
        previous = i;
    }
    return worst;
}

MeterNumerals::Layout MeterNumerals::layout (const juce::Font& designFont, const std::vector<Numeral>& numerals,
                                             juce::Range<float> span)
{
    // Widths grow with the height, so they are measured once at the design size and scaled.
    std::vector<float> widths;
    widths.reserve (numerals.size());
    for (const auto& n : numerals)
        widths.push_back (juce::GlyphArrangement::getStringWidth (designFont, n.text));
    const auto height = designFont.getHeight();
    const auto digitWidth = juce::GlyphArrangement::getStringWidth (designFont, "0");
    const auto clearanceAt = [digitWidth] (float scale) { return juce::jmax (gap, digitGap * digitWidth * scale); };

    // Where even the smallest size crowds a pair, the inner one of the pair goes; the ends
    // of the scale stay as long as anything does.
    std::vector<bool> shown (numerals.size(), true);
    const auto smallest = boxesAt (widths, smallestScale, height, numerals, span);
    for (int pair; (pair = crowdedPair (smallest, shown, clearanceAt (smallestScale))) >= 0;)
    {
        auto next = pair + 1;
        while (! shown[(size_t) next])
            ++next;
        const bool nextIsLast = next == (int) numerals.size() - 1;
        shown[(size_t) (nextIsLast && pair > 0 ? pair : next)] = false;
    }

    // The largest size, up to the design size, at which every shown neighbour keeps the gap.
    auto fits = [&] (float scale) {
        return crowdedPair (boxesAt (widths, scale, height, numerals, span), shown, clearanceAt (scale)) < 0;
    };
    auto scale = 1.0f;
    if (! fits (scale))
    {
        auto low = smallestScale, high = 1.0f;
        for (int step = 0; step < 20; ++step)
        {
            const auto mid = 0.5f * (low + high);
            (fits (mid) ? low : high) = mid;
        }
        scale = low;
    }

    Layout result { designFont.withHeight (height * scale), boxesAt (widths, scale, height, numerals, span), shown };
    return result;
}
} // namespace zr
