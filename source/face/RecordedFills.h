#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <utility>
#include <vector>

namespace zr
{
// Drawing that depends only on a widget's size, turned into its final fills once and replayed
// on every paint. Recording runs the ordinary drawing code against a context that keeps the
// outlines it would fill (strokes already outlined, flattened for the device's pixel scale);
// replaying fills the same outlines with the same fills, so it paints the same pixels. Fills of
// one colour whose device pixels cannot touch each other, with nothing drawn between them over
// the same pixels, are merged into one fill, which paints what the single fills would.
//
// Only fills are recorded: text, images, lines and clipping stay with the caller.
class RecordedFills
{
public:
    RecordedFills() = default;

    // Records what `draw (juce::Graphics&)` paints on a device of `pixelScale` device pixels
    // per unit (the physical pixel scale of the context it will be replayed into).
    template <typename Draw>
    static RecordedFills record (float pixelScale, Draw&& draw)
    {
        Recorder recorder (pixelScale);
        {
            juce::Graphics g (recorder);
            draw (g);
        }
        RecordedFills result;
        result.merge (std::move (recorder.ops), pixelScale);
        return result;
    }

    // Where the context clips to rectangles only, `clipSmallFills` lets each fill that covers
    // a small part of the clip be made inside a clip of its own bounds: the renderer then
    // works out its coverage over those rows only, not over every row of the clip. The shapes
    // lie well inside their clips, so the pixels are the same. Under a clip of another shape
    // the clip's copy would cost more than it saves.
    void replay (juce::Graphics& g, bool clipSmallFills = false) const
    {
        const auto clipHeight = clipSmallFills ? g.getClipBounds().getHeight() : 0;
        for (const auto& op : ops)
        {
            g.setFillType (op.fill);
            if (4.0f * op.bounds.getHeight() < (float) clipHeight)
            {
                const juce::Graphics::ScopedSaveState saved (g);
                // Two units of room keep every antialiased pixel more than a pixel inside.
                g.reduceClipRegion (op.bounds.expanded (2.0f).getSmallestIntegerContainer());
                fill (g, op);
            }
            else
                fill (g, op);
        }
    }

    // The number of fills one replay makes.
    size_t fills() const noexcept { return ops.size(); }

private:
    enum class Kind
    {
        path,
        rect,
        intRect,
        rectList
    };

    struct Op
    {
        Kind kind = Kind::path;
        juce::Path path;
        juce::Rectangle<float> rect;
        juce::RectangleList<float> rects;
        juce::AffineTransform transform;
        juce::FillType fill;
        juce::Rectangle<float> bounds;                  // in user units, of everything it fills
        std::vector<juce::Rectangle<float>> footprints; // in user units, one per merged shape
    };

    std::vector<Op> ops;

    static void fill (juce::Graphics& g, const Op& op)
    {
        switch (op.kind)
        {
            case Kind::path: g.fillPath (op.path, op.transform); break;
            case Kind::rect: g.fillRect (op.rect); break;
            case Kind::intRect: g.fillRect (op.rect.toNearestInt()); break;
            case Kind::rectList: g.fillRectList (op.rects); break;
        }
    }

    static bool touches (const Op& op, juce::Rectangle<float> area)
    {
        for (const auto& f : op.footprints)
            if (f.intersects (area))
                return true;
        return false;
    }

    static bool canShareFill (const Op& a, const Op& b)
    {
        if (! a.fill.isColour() || ! (a.fill == b.fill))
            return false;
        if (a.kind == Kind::path && b.kind == Kind::path)
            return a.transform == b.transform && a.path.isUsingNonZeroWinding() == b.path.isUsingNonZeroWinding();
        // Rectangles apart from each other fill the same pixels as one list.
        return (a.kind == Kind::rect || a.kind == Kind::rectList) && b.kind == Kind::rect;
    }

    // Moves each solid path fill back into the latest earlier fill of the same colour whose
    // shapes it does not come near, past fills it does not come near either.
    void merge (std::vector<Op> recorded, float pixelScale)
    {
        // A device pixel of room on each side: shapes this far apart share no pixel.
        const float margin = 1.0f / juce::jmax (pixelScale, 0.01f);
        for (auto& op : recorded)
        {
            op.bounds = op.kind == Kind::path       ? op.path.getBoundsTransformed (op.transform)
                        : op.kind == Kind::rectList ? op.rects.getBounds()
                                                    : op.rect;
            const auto bounds = op.bounds.expanded (margin);
            op.footprints = { bounds };

            if ((op.kind == Kind::path || op.kind == Kind::rect) && op.fill.isColour())
            {
                bool merged = false;
                for (auto i = ops.size(); i-- > 0;)
                {
                    auto& earlier = ops[i];
                    const bool near = touches (earlier, bounds);
                    if (! near && canShareFill (earlier, op))
                    {
                        if (op.kind == Kind::path)
                            earlier.path.addPath (op.path);
                        else
                        {
                            if (earlier.kind == Kind::rect)
                                earlier.rects = juce::RectangleList<float> (earlier.rect);
                            earlier.kind = Kind::rectList;
                            earlier.rects.addWithoutMerging (op.rect);
                        }
                        earlier.bounds = earlier.bounds.getUnion (op.bounds);
                        earlier.footprints.push_back (bounds);
                        merged = true;
                        break;
                    }
                    if (near)
                        break; // it must stay after this fill
                }
                if (merged)
                    continue;
            }
            ops.push_back (std::move (op));
        }
    }

    // A context that keeps the fills made through it instead of painting them.
    class Recorder final : public juce::LowLevelGraphicsContext
    {
    public:
        explicit Recorder (float scale) : pixelScale (scale) { states.push_back ({}); }

        std::vector<Op> ops;

        bool isVectorDevice() const override { return false; }
        void setOrigin (juce::Point<int> o) override { addTransform (juce::AffineTransform::translation (o)); }
        void addTransform (const juce::AffineTransform& t) override
        {
            state().transform = t.followedBy (state().transform);
        }
        float getPhysicalPixelScaleFactor() const override
        {
            const auto& t = states.back().transform;
            return t.isIdentity() ? pixelScale : pixelScale * std::sqrt (std::abs (t.getDeterminant()));
        }

        // Clipping is left to the caller of a replay.
        bool clipToRectangle (const juce::Rectangle<int>&) override
        {
            jassertfalse;
            return true;
        }
        bool clipToRectangleList (const juce::RectangleList<int>&) override
        {
            jassertfalse;
            return true;
        }
        void excludeClipRectangle (const juce::Rectangle<int>&) override { jassertfalse; }
        void clipToPath (const juce::Path&, const juce::AffineTransform&) override { jassertfalse; }
        void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override { jassertfalse; }
        bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
        juce::Rectangle<int> getClipBounds() const override
        {
            return { -0x3fffffff / 2, -0x3fffffff / 2, 0x3fffffff, 0x3fffffff };
        }
        bool isClipEmpty() const override { return false; }

        void saveState() override { states.push_back (states.back()); }
        void restoreState() override
        {
            if (states.size() > 1)
                states.pop_back();
        }
        void beginTransparencyLayer (float) override { jassertfalse; }
        void endTransparencyLayer() override { jassertfalse; }

        void setFill (const juce::FillType& f) override { state().fill = f; }
        void setOpacity (float o) override { state().fill.setOpacity (o); }
        void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

        void fillRect (const juce::Rectangle<int>& r, bool) override { add (Kind::intRect, r.toFloat()); }
        void fillRect (const juce::Rectangle<float>& r) override { add (Kind::rect, r); }
        void fillRectList (const juce::RectangleList<float>& list) override
        {
            jassert (state().transform.isIdentity());
            Op op;
            op.kind = Kind::rectList;
            op.rects = list;
            op.fill = state().fill;
            ops.push_back (std::move (op));
        }
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
        {
            Op op;
            op.path = p;
            op.transform = t.followedBy (state().transform);
            op.fill = state().fill;
            ops.push_back (std::move (op));
        }

        void drawImage (const juce::Image&, const juce::AffineTransform&) override { jassertfalse; }
        void drawLine (const juce::Line<float>&) override { jassertfalse; }
        void setFont (const juce::Font& f) override { state().font = f; }
        const juce::Font& getFont() override { return state().font; }
        void drawGlyphs (juce::Span<const uint16_t>, juce::Span<const juce::Point<float>>,
                         const juce::AffineTransform&) override
        {
            jassertfalse;
        }
        uint64_t getFrameId() const override { return 0; }

    private:
        struct State
        {
            juce::AffineTransform transform;
            juce::FillType fill { juce::Colours::black };
            juce::Font font { juce::FontOptions {} };
        };

        State& state() { return states.back(); }

        void add (Kind kind, juce::Rectangle<float> r)
        {
            jassert (state().transform.isIdentity()); // rectangles are replayed untransformed
            Op op;
            op.kind = kind;
            op.rect = r;
            op.fill = state().fill;
            ops.push_back (std::move (op));
        }

        float pixelScale;
        std::vector<State> states;
    };
};
} // namespace zr
