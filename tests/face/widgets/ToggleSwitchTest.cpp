/*
 * Checks how the lever switch is drawn and how it stays tied to a processor parameter. The drawing
 * tests put the switch into a state without notifying anyone, paint it into a transparent image
 * and sample pixels at places worked out from its size unit R. The binding test changes the
 * parameter from the host side and then sends made-up mouse events, while a listener records what
 * the host would hear. In each test the processor is declared before the switch, so it is
 * destroyed after the switch that uses its parameter tree.
 */
#include "PluginProcessor.h"
#include "face/Widgets.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using pixeltest::samePixels;
// Press position and time equal the current ones, and the event is marked as a single click
// without dragging, so the same helper serves for both the press and the release.
juce::MouseEvent clickAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

// Keeps the order of notifications as pairs of a kind ('b' begin, 'v' value, 'e' end) and a
// parameter index. The new value itself is dropped; the tests read it from the parameter.
struct HostEar : juce::AudioProcessorListener
{
    std::vector<std::pair<char, int>> events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({ 'v', index });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index });
    }
};

// Hover and press are passed in as arguments, so both looks can be drawn without a real mouse over
// the switch.
juce::Image paintSwitch (zr::ToggleSwitch& s, bool highlighted, bool down)
{
    juce::Image img (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
    juce::Graphics g (img);
    s.paintButton (g, highlighted, down);
    return img;
}

} // namespace

TEST (ToggleSwitch, LeverUpWhenOnDownWhenOff)
{
    zr::ZR4Processor p;
    zr::ToggleSwitch s (p.apvts, "solo1");
    s.setBounds (0, 0, 30, 52); // the face's switch: R = 24.5 / 1.88, tip centres at y = 5.15 and 46.85
    struct Case
    {
        bool on;
        int tipRow, bareRow;
    };
    // The tip centre is 1.6 R from the middle: 26 - 1.6 x 13.03 is about 5.15, and mirrored about
    // 46.85. The bare row is where the tip would be in the other position, so a lever drawn the
    // wrong way round fails both checks.
    const Case cases[] { { true, 5, 46 }, { false, 46, 5 } };
    for (const auto& c : cases)
    {
        // No notification is sent, so this sets up the picture without a click or a change to the
        // parameter.
        s.setToggleState (c.on, juce::dontSendNotification);
        const auto img = paintSwitch (s, false, false);
        const auto tip = img.getPixelAt (15, c.tipRow);
        EXPECT_EQ (tip.getAlpha(), 255) << c.on;
        EXPECT_GT (tip.getBrightness(), 0.3f) << c.on;
        EXPECT_EQ (img.getPixelAt (15, c.bareRow).getAlpha(), 0) << c.on;
        EXPECT_EQ (img.getPixelAt (14, c.bareRow).getAlpha(), 0) << c.on;
        // The tip cap's edge lies 0.35 R either side of centre.
        EXPECT_EQ (img.getPixelAt (15 + 3, c.tipRow).getAlpha(), 255) << c.on;
        // 0.35 x 13.03 is about 4.6. The middle of pixel 18 is 3.5 from the centre line at 15,
        // inside the cap; that of pixel 21 is 6.5 away, outside it.
        EXPECT_EQ (img.getPixelAt (15 + 6, c.tipRow).getAlpha(), 0) << c.on;
    }
}

TEST (ToggleSwitch, LeverIsDrawnWholeInsideItsBounds)
{
    // The tip and the lever's shadow stay a pixel clear of the top and bottom edges in both
    // positions, whatever the size; the tip still comes within a few pixels of the edge.
    zr::ZR4Processor p;
    zr::ToggleSwitch s (p.apvts, "mute1");
    struct Size
    {
        int w, h;
    };
    for (const auto& size : { Size { 30, 52 }, Size { 30, 44 }, Size { 60, 100 }, Size { 100, 44 }, Size { 20, 30 } })
        for (bool on : { false, true })
        {
            s.setBounds (0, 0, size.w, size.h);
            s.setToggleState (on, juce::dontSendNotification);
            const auto img = paintSwitch (s, false, false);
            int top = 0, bottom = 0;
            for (int x = 0; x < size.w; ++x)
            {
                // Alpha is never negative, so a sum of zero proves that each pixel in the row is
                // clear.
                top += img.getPixelAt (x, 0).getAlpha();
                bottom += img.getPixelAt (x, size.h - 1).getAlpha();
            }
            EXPECT_EQ (top, 0) << size.w << "x" << size.h << (on ? " on" : " off");
            EXPECT_EQ (bottom, 0) << size.w << "x" << size.h << (on ? " on" : " off");
            // The fourth row from the edge the lever points at: row 3 when on, and h - 4 when off.
            // It guards against keeping the edges clear merely by drawing the lever too short.
            const int nearEdge = on ? 3 : size.h - 4;
            EXPECT_GT (img.getPixelAt (size.w / 2, nearEdge).getAlpha(), 0)
                << size.w << "x" << size.h << (on ? " on" : " off");
        }
}

TEST (ToggleSwitch, SizedByHeightOrWidth)
{
    // R = min (0.5 min (0.6 h, w), (h/2 - 1.5) / 1.88, (h/2 - 4.5) / 1.6); the nut is 0.8 R
    // around the centre, its shadow falls right.
    zr::ZR4Processor p;
    zr::ToggleSwitch s (p.apvts, "mute2");
    struct Case
    {
        int w, h;
        float R;
    };
    // Different terms decide the size. For 30 x 44 they are 13.2, 10.904 and 10.94, so the second
    // wins and extra width changes nothing. For 10 x 44 the width wins with 0.5 x 10 = 5, and for
    // 24 x 100 it gives 12.
    const Case cases[] { { 30, 44, 10.904f },  { 100, 44, 10.904f }, { 10, 44, 5.0f },
                         { 60, 100, 25.798f }, { 24, 100, 12.0f },   { 30, 52, 13.032f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (zr::ToggleSwitch::unitFor ((float) c.w, (float) c.h), c.R, 1e-3f) << c.w << "x" << c.h;
        s.setBounds (0, 0, c.w, c.h);
        s.setToggleState (false, juce::dontSendNotification);
        const auto img = paintSwitch (s, false, false);
        const float cx = (float) c.w / 2.0f, cy = (float) c.h / 2.0f;
        const int row = (int) cy;
        // Samples the left edge of the nut, away from the shadow: 1.2 inside it must be solid, and
        // 1.5 outside it must be clear.
        EXPECT_EQ (img.getPixelAt ((int) (cx - 0.8f * c.R + 1.2f), row).getAlpha(), 255) << c.w << "x" << c.h;
        // At 10 x 44 the outside point would be 5 - 4 - 1.5 = -0.5, off the image, so that size
        // skips the check.
        if (cx - 0.8f * c.R - 1.5f >= 0.0f)
        {
            EXPECT_EQ (img.getPixelAt ((int) (cx - 0.8f * c.R - 1.5f), row).getAlpha(), 0) << c.w << "x" << c.h;
        }
        // Hole in the middle, dark (sampled clear of the lever where it is wide enough).
        if (c.R > 13.0f)
        {
            EXPECT_LT (img.getPixelAt ((int) (cx - 0.27f * c.R), row - 1).getBrightness(), 0.15f) << c.w << "x" << c.h;
        }
        // Lever tip reaches 1.6 R below centre when off.
        EXPECT_EQ (img.getPixelAt ((int) cx, (int) (cy + 1.6f * c.R)).getAlpha(), 255) << c.w << "x" << c.h;
        // One R above the centre is beyond the nut's 0.8 R and on the side the lever has left, so
        // nothing may be drawn there.
        EXPECT_EQ (img.getPixelAt ((int) cx, (int) (cy - 1.0f * c.R)).getAlpha(), 0) << c.w << "x" << c.h;
    }
}

TEST (ToggleSwitch, HoverGlowsAndPressingChangesNothing)
{
    zr::ZR4Processor p;
    zr::ToggleSwitch s (p.apvts, "solo3");
    s.setBounds (0, 0, 30, 44);
    for (bool on : { false, true })
    {
        s.setToggleState (on, juce::dontSendNotification);
        const auto plain = paintSwitch (s, false, false);
        // Pressing is compared with and without hover, since a pressed look might otherwise show
        // in just one of the two.
        EXPECT_TRUE (samePixels (plain, paintSwitch (s, false, true)));
        const auto hover = paintSwitch (s, true, false);
        EXPECT_TRUE (samePixels (hover, paintSwitch (s, true, true)));

        // The glow only brightens, only inside the ellipse (3, 3, w - 6, h - 6).
        int changed = 0;
        const juce::Rectangle<float> glow (3.0f, 3.0f, 24.0f, 38.0f);
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const auto a = plain.getPixelAt (x, y), b = hover.getPixelAt (x, y);
                if (a == b)
                    continue;
                ++changed;
                const juce::Point<float> q { (float) x + 0.5f, (float) y + 0.5f };
                const auto d = (q - glow.getCentre());
                // The ellipse has half axes 12 and 19. Half a unit is added to each for soft edge
                // pixels, and distances are measured from pixel middles.
                EXPECT_LE (juce::square (d.x / 12.5f) + juce::square (d.y / 19.5f), 1.0f) << x << "," << y;
                EXPECT_GE (b.getAlpha(), a.getAlpha());
            }
        // The ellipse covers about 3.14 x 12 x 19 = 716 pixels, so a glow that changes fewer than
        // half of them can still pass, but a missing or tiny one cannot.
        EXPECT_GT (changed, 300);
    }
}

TEST (ToggleSwitch, FollowsParameterBothWays)
{
    zr::ZR4Processor p;
    auto* solo = p.apvts.getParameter ("solo1");
    zr::ToggleSwitch s (p.apvts, "solo1");
    s.setVisible (true);
    s.setBounds (0, 0, 30, 44);
    EXPECT_FALSE (s.getToggleState());
    EXPECT_EQ (s.getName(), "solo1");
    EXPECT_TRUE (s.getClickingTogglesState());

    // From the host.
    solo->setValueNotifyingHost (1.0f);
    // Checked straight after the change with no message loop run in between, so the switch has to
    // follow the parameter at once.
    EXPECT_TRUE (s.getToggleState());
    solo->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (s.getToggleState());

    // From a click, as one gesture the host can record.
    HostEar ear;
    // Added after the host's own changes above, so that the record holds just what the clicks
    // cause.
    p.addListener (&ear);
    const juce::Point<float> centre { 15.0f, 22.0f };
    auto& asComponent = static_cast<juce::Component&> (s); // the button's handlers are protected
    asComponent.mouseDown (clickAt (s, centre));
    EXPECT_FALSE (s.getToggleState()) << "pressing alone does not switch";
    asComponent.mouseUp (clickAt (s, centre));
    EXPECT_TRUE (s.getToggleState());
    EXPECT_EQ (solo->getValue(), 1.0f);
    const int index = solo->getParameterIndex();
    // The value must change between the begin and the end of the gesture, and once only; a
    // repeated notification or a missing end makes the lists differ.
    const std::vector<std::pair<char, int>> expected { { 'b', index }, { 'v', index }, { 'e', index } };
    EXPECT_EQ (ear.events, expected);

    // A second click must switch back, which shows that a click toggles the state and does not
    // merely set it.
    asComponent.mouseDown (clickAt (s, centre));
    asComponent.mouseUp (clickAt (s, centre));
    EXPECT_FALSE (s.getToggleState());
    EXPECT_EQ (solo->getValue(), 0.0f);
    // The listener is destroyed before the processor, which keeps a plain pointer to it, so it has
    // to be taken off first.
    p.removeListener (&ear);
}

TEST (ToggleSwitch, TooltipIsTheParameterName)
{
    zr::ZR4Processor p;
    struct Case
    {
        const char* id;
        const char* tip;
    };
    // The expected text is the readable parameter name, not the id given to the constructor:
    // "mute4" must come out as "Band 4 Mute".
    const Case cases[] { { "solo1", "Band 1 Solo" }, { "mute4", "Band 4 Mute" }, { "solo3", "Band 3 Solo" } };
    for (const auto& c : cases)
    {
        zr::ToggleSwitch s (p.apvts, c.id);
        EXPECT_EQ (s.getTooltip(), c.tip);
    }
}
