/*
 * Builds an outline with a window cut out: even-odd filling leaves the overlap of both rectangles
 * empty.
 */
#include "face/widgets/WidgetDrawing.h"

namespace zr
{
juce::Path outlineWithHole (juce::Rectangle<float> outline, float corner, juce::Rectangle<float> hole, float holeCorner)
{
    juce::Path p;
    p.addRoundedRectangle (outline, corner);
    if (! hole.isEmpty())
    {
        p.addRoundedRectangle (hole, holeCorner);
        p.setUsingNonZeroWinding (false);
    }
    return p;
}
} // namespace zr
