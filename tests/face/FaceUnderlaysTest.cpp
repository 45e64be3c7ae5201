// The widgets' underlays on the face's background copy: a face whose copy carries them paints
// exactly the pixels of a face whose widgets draw all of themselves over a plain copy, at every
// scale and whatever the values, the pointer and the focus show.
#include "face/SharedBackground.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr
{
namespace
{
    using editortest::setParam;

    // Two editors on processors in the same state, one drawing with its widgets' underlays on
    // the background copy (the default), the other without.
    struct FacePair
    {
        explicit FacePair (float scale)
        {
            plain.face.setUnderlaysOnBackground (false);
            for (auto* e : { &layered, &plain })
                e->setSize (juce::roundToInt (1120.0f * scale), juce::roundToInt (760.0f * scale));
        }

        void apply (const std::function<void (ZR4Processor&, ZR4Editor&)>& change)
        {
            change (a, layered);
            change (b, plain);
        }

        // Pixels that differ between the two editors painted whole.
        int differing()
        {
            const auto shown = pixeltest::paintWhole (layered);
            const auto reference = pixeltest::paintWhole (plain);
            return pixeltest::differingPixels (shown, reference);
        }

        ZR4Processor a, b;
        ZR4Editor layered { a }, plain { b };
    };

    TEST (FaceUnderlays, TheFaceShowsThePixelsItsWidgetsDrawWhole)
    {
        struct Case
        {
            const char* what;
            std::function<void (ZR4Processor&, ZR4Editor&)> change;
        };
        const Case cases[] {
            { "program 0", [] (ZR4Processor& p, ZR4Editor&) { p.setCurrentProgram (0); } },
            { "program 5", [] (ZR4Processor& p, ZR4Editor&) { p.setCurrentProgram (5); } },
            { "program 16", [] (ZR4Processor& p, ZR4Editor&) { p.setCurrentProgram (16); } },
            { "every knob at an end",
              [] (ZR4Processor& p, ZR4Editor&) {
                  for (auto* param : p.getParameters())
                      param->setValueNotifyingHost (1.0f);
              } },
            { "a model chosen, an edge lit",
              [] (ZR4Processor& p, ZR4Editor& e) {
                  setParam (p, "shape2", 3.0f);
                  e.face.widgets().bandDisplay.hoverEdge = 1;
              } },
        };

        for (const float scale : { 0.7f, 1.0f, 1.5f })
        {
            FacePair pair (scale);
            for (const auto& c : cases)
            {
                pair.apply (c.change);
                EXPECT_EQ (pair.differing(), 0) << c.what << " at scale " << scale;
            }
            // The copy with underlays is opaque, so the window's black never shows through it.
            ASSERT_NE (pair.layered.face.scaledBackgroundCopy(), nullptr);
            EXPECT_FALSE (pair.layered.face.scaledBackgroundCopy()->hasAlphaChannel());
            EXPECT_NE (pair.layered.face.scaledBackgroundCopy(), pair.plain.face.scaledBackgroundCopy());
        }
    }

    TEST (FaceUnderlays, WidgetsLeaveOutOnlyWhatTheCopyCarries)
    {
        ZR4Processor p;
        ZR4Editor editor (p);
        for (auto* widget : { static_cast<Underlay*> (editor.face.widgets().knobs.front().get()),
                              static_cast<Underlay*> (&editor.face.widgets().bandDisplay) })
            EXPECT_FALSE (widget->isUnderlayOnBackground());

        pixeltest::paintWhole (editor);
        for (auto* widget : { static_cast<Underlay*> (editor.face.widgets().knobs.front().get()),
                              static_cast<Underlay*> (&editor.face.widgets().bandDisplay) })
            EXPECT_TRUE (widget->isUnderlayOnBackground());
        EXPECT_TRUE (
            editor.face.widgets().knobs.front()->slider.getProperties()[AnalogLookAndFeel::underlayOnBackground]);
    }
} // namespace
} // namespace zr
