// The editor in a real window, driven through the framework's pointer events: the knob
// read-out that hovering brings up, and the tooltips.
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using pixeltest::bestReading;
    using pixeltest::printed;
    using pixeltest::textScore;

    // This fixture puts the editor in a desktop window of its own, so pointer events take the
    // framework's route from the window peer down to the widgets. moveTo is the input side. The
    // results are read back either as a picture, through renderFace, or as text, through
    // tipUnderPointer.
    class FaceOnScreen : public editortest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to come first, because the lines after it use the editor.
            EditorFixture::SetUp();
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        void TearDown() override
        {
            // (2000, 2000) lies outside the 1120 by 760 face, so the pointer leaves whatever it
            // hovered. This goes before removeFromDesktop, since moveTo can report the move only
            // while the editor still has a peer.
            moveTo ({ 2000, 2000 });
            editor->removeFromDesktop();
            EditorFixture::TearDown();
        }

        // A pointer move to a point of the face, in face units: the pointer itself goes there,
        // and the window system reports the move.
        void moveTo (juce::Point<float> facePoint)
        {
            juce::Desktop::setMousePosition (
                editor->localPointToGlobal (editor->getLocalPoint (&face(), facePoint)).toInt());
            // The position is in the editor's own coordinates, as the editor is the component the
            // peer belongs to. Empty modifier keys mean no button is held, so this is a move and
            // not a drag. Without a peer only the system pointer is set.
            if (auto* peer = editor->getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        editor->getLocalPoint (&face(), facePoint), juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        }

        juce::String tipUnderPointer()
        {
            // What the tooltip window asks, less its check that the application is in front.
            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            // The cast also gives null when nothing lies under the pointer, so bare ground, a
            // component that is no tooltip client and a client with an empty tip all come back as
            // "".
            auto* client = dynamic_cast<juce::TooltipClient*> (under);

            return client != nullptr ? client->getTooltip() : juce::String();
        }

        juce::Image renderFace()
        {
            // 2240 by 1520 is the 1120 by 760 face at two pixels per unit. The text scoring below
            // is given the same 2.0f, so the size, the transform and that argument must change
            // together.
            juce::Image image (juce::Image::ARGB, 2240, 1520, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            face().paintEntireComponent (g, false);
            return image;
        }
    };

    TEST_F (FaceOnScreen, HoveringAKnobShowsItsValueInPlaceOfTheCaption)
    {
        auto& knob = *face().widgets().knobs[7]; // band 1 drive
        editortest::setParam (processor, "drive1", 7.5f);
        // The strip is inset 22 units on either side and runs from 22 to 4 units above the knob's
        // bottom edge, the place the caption and the read-out share.
        const auto strip = juce::Rectangle<float> ((float) knob.getX() + 22.0f, (float) knob.getBottom() - 22.0f,
                                                   (float) knob.getWidth() - 44.0f, 18.0f);
        const juce::StringArray candidates { "+7.5 dB", "+0.0 dB", "+12.0 dB", "DRIVE" };
        // Red plus green less twice blue is 0 for any neutral grey or white and grows towards
        // yellow: (200, 150, 0) gives 350. Neutral lettering in the strip therefore adds nothing
        // to the score.
        auto amber = [] (juce::Colour c) { return (double) c.getRed() + c.getGreen() - 2.0 * c.getBlue(); };
        auto readoutScore = [&] (const juce::Image& image) {
            return textScore (image, 2.0f, "+7.5 dB", strip, ui::mono (12.5f, true), juce::Justification::centred,
                              amber);
        };

        moveTo ({ 700.0f, 40.0f }); // the bare face first
        const auto before = renderFace();
        EXPECT_LT (readoutScore (before), printed);

        moveTo (knob.getBounds().toFloat().getCentre().translated (0.0f, -20.0f)); // over the dial
        const auto hovered = renderFace();
        EXPECT_GT (readoutScore (hovered), printed);
        // A score above the threshold could still come from similar lettering, so the right value
        // must also beat other values and the caption itself.
        EXPECT_EQ (bestReading (hovered, 2.0f, candidates, strip, ui::mono (12.5f, true), juce::Justification::centred,
                                amber),
                   "+7.5 dB");

        moveTo ({ 700.0f, 40.0f });
        // The picture is taken straight after the move, so the read-out has to go with the pointer
        // event itself.
        EXPECT_LT (readoutScore (renderFace()), printed);
    }

    TEST_F (FaceOnScreen, TooltipsAnswerWhereverThePointerRests)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        const auto hint = juce::String ("  (double-click to reset)");
        for (size_t i = 0; i < face().widgets().knobs.size(); ++i)
        {
            auto& knob = *face().widgets().knobs[i];
            // The slider's name serves as the parameter ID. getParameter returns null for an
            // unknown ID, so every knob's slider must be named after an existing parameter.
            const auto tip = processor.apvts.getParameter (knob.slider.getName())->getName (64) + hint;
            const auto b = knob.getBounds().toFloat();
            // The point lies 40% of the way down what is left above the bottom 26 units: on a knob
            // 126 units high, 40 below its top.
            moveTo ({ b.getCentreX(), b.getY() + 0.4f * (b.getHeight() - 26.0f) }); // on the dial
            EXPECT_EQ (tipUnderPointer(), tip) << "dial of knob " << i;
            moveTo ({ b.getCentreX(), b.getBottom() - 8.0f }); // on the caption
            EXPECT_EQ (tipUnderPointer(), tip) << "caption of knob " << i;
        }

        struct Spot
        {
            juce::Point<float> at;
            const char* tip;
        };
        // Positions are in face units and the lamp texts assume a fresh processor with nothing
        // soloed or muted. A lamp and its switch lie close together but answer differently, as
        // (52, 710) and (77, 700) do for band 1. The last spot expects no tip.
        const Spot spots[] {
            { { 543, 73 }, "Previous program" },
            { { 881, 73 }, "Next program" },
            { { 700, 73 }, "Factory program" },
            { { 748, 190 }, "Input level" },
            { { 984, 190 }, "Output level" },
            { { 864, 310 }, "Clip: output reached 0 dBFS" },
            { { 1044, 52 }, "Power: lit while processing; click to bypass" },
            { { 484, 71 }, "Program number" },
            { { 52, 710 }, "Band 1 solo: off" },
            { { 152 + 618, 710 }, "Band 4 mute: off" },
            { { 77, 700 }, "Band 1 Solo" },
            { { 1000, 500 }, "Mix  (double-click to reset)" },
            { { 300, 740 }, "" },
        };
        for (const auto& s : spots)
        {
            moveTo (s.at);
            EXPECT_EQ (tipUnderPointer(), s.tip) << s.at.toString();
        }
    }
} // namespace
} // namespace zr
