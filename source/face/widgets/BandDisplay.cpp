#include "face/widgets/BandDisplay.h"

#include "face/ParameterMenu.h"
#include "face/widgets/BandDisplayAxis.h"
#include "face/widgets/SpectrumMenu.h"
#include "face/widgets/WidgetDrawing.h"
#include "state/ParamIds.h"
#include "state/Params.h"

#include <bit>
#include <cstring>

// The display's axis, mouse, keyboard and repaint bookkeeping; its drawing is in
// BandDisplayPaint.cpp, which keeps each file short enough to read through.
namespace zr
{
using namespace banddisplay;

namespace
{
    constexpr float neighbourGap = 1.06f; // edges keep this ratio from their neighbours
    constexpr float grabDistance = 9.0f;
    // A wheel burst keeps its edge until the pointer travels farther than this.
    constexpr float wheelHoldDistance = 2.5f;
} // namespace

BandDisplay::BandDisplay (juce::AudioProcessorValueTreeState& s) : state (s)
{
    setWantsKeyboardFocus (true);
    setTitle ("Band split");
    setTooltip ("Band edges: drag, or turn the wheel (Shift for fine); double-click resets");
    for (size_t e = 0; e < edgeValues.size(); ++e)
        edgeValues[e] = state.getRawParameterValue (id::edges[e]);
    inputValue = state.getRawParameterValue (id::input);
    for (int n = 1; n <= 4; ++n)
        bandValues[(size_t) n - 1] = { state.getRawParameterValue (id::band ("drive", n)),
                                       state.getRawParameterValue (id::band ("bmix", n)),
                                       state.getRawParameterValue (id::band ("mute", n)),
                                       state.getRawParameterValue (id::band ("solo", n)),
                                       state.getRawParameterValue (id::band ("shape", n)) };
}

BandDisplay::~BandDisplay()
{
    // A display closed in the middle of a drag still releases the host's touch on the edge.
    endGesture();
}

float BandDisplay::xOf (float hz) const noexcept { return xOnAxis (plot, hz); }

float BandDisplay::frequencyAt (float x) const noexcept
{
    // Without a plot there is no axis; the bottom of the range is the safe answer.
    const auto t = plot.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth()) : 0.0f;
    return 20.0f * std::pow (1100.0f, t);
}

int BandDisplay::edgeAt (float x) const
{
    // Before the first paint (or on a display too small for a plot) every edge would sit on
    // the same spot; nothing can be grabbed there.
    if (plot.getWidth() <= 0.0f)
        return -1;

    int best = -1;
    float bestDistance = grabDistance;

    for (int e = 0; e < 5; ++e)
    {
        const auto d = std::abs (xOf (edgeValue (e)) - x);
        if (d < bestDistance)
        {
            best = e;
            bestDistance = d;
        }
    }

    return best;
}

juce::String BandDisplay::edgeLabel (int edge, float hz)
{
    if ((edge == 0 && ! lowCutEngaged (hz)) || (edge == 4 && ! highCutEngaged (hz)))
        return "OFF";
    return formatHz (hz);
}

void BandDisplay::mouseMove (const juce::MouseEvent& e)
{
    // The wheel moves its edge away from a resting pointer; that edge stays held and lit
    // until the pointer itself moves.
    if (wheelEdge >= 0 && e.position.getDistanceFrom (wheelAnchor) <= wheelHoldDistance)
        return;
    if (pointerRestsAtWheelAnchor())
        return; // a late report of an earlier move
    wheelEdge = -1;

    const auto h = edgeAt ((float) e.x);

    if (h != hoverEdge)
    {
        hoverEdge = h;
        repaintChanges();
    }

    setMouseCursor (h >= 0 ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor) : juce::MouseCursor());
}

bool BandDisplay::pointerRestsAtWheelAnchor() const
{
    if (wheelEdge < 0)
        return false;
    const auto now = getLocalPoint (nullptr, juce::Desktop::getMousePosition().toFloat());
    return now.getDistanceFrom (wheelAnchor) <= wheelHoldDistance;
}

void BandDisplay::mouseExit (const juce::MouseEvent&)
{
    if (pointerRestsAtWheelAnchor())
        return; // a late report of an earlier move: the pointer has not left
    wheelEdge = -1;
    hoverEdge = -1;
    repaintChanges();
}

void BandDisplay::endGesture()
{
    if (dragEdge >= 0)
        if (auto* parameter = state.getParameter (id::edges[(size_t) dragEdge]))
            parameter->endChangeGesture();

    dragEdge = -1;
}

void BandDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A press that arrives without the previous release closes the open gesture first,
    // so the host never sees two touches on one drag.
    endGesture();
    wheelEdge = -1;

    const auto edge = edgeAt ((float) e.x);
    if (edge >= 0)
        takeEdge (edge);

    if (e.mods.isPopupMenu())
    {
        if (edge >= 0)
            return showEdgeMenu (edge, e.getScreenPosition());
        if (plot.contains (e.position))
            return showPlotMenu (e.getScreenPosition());
        return;
    }

    dragEdge = edge;

    if (dragEdge >= 0)
        dragFrom = edgeValue (dragEdge);
    if (dragEdge >= 0)
        if (auto* parameter = state.getParameter (id::edges[(size_t) dragEdge]))
            parameter->beginChangeGesture();
}

void BandDisplay::takeEdge (int edge)
{
    // The focus a press gives lights the keyboard's edge before the press arrives here; the
    // edge under the pointer becomes the keyboard's, so it alone stays lit, through the drag,
    // the menu and after, and the keys move it.
    focusEdge = edge;
    hoverEdge = edge;
    repaintChanges();
}

void BandDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragEdge < 0)
        return;

    const auto i = dragEdge;
    const auto f = limitToNeighbours (i, frequencyAt ((float) e.x), dragFrom);

    if (auto* parameter = state.getParameter (id::edges[(size_t) i]))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (f));

    repaintChanges();
}

void BandDisplay::mouseUp (const juce::MouseEvent&) { endGesture(); }

float BandDisplay::limitToNeighbours (int i, float f, float from) const noexcept
{
    // A neighbour the edge stood crossed with does not hold it: the engine plays the edges
    // sorted, so the edge moves on from where it stood and may pass back through.
    if (i > 0 && ! (edgeValue (i - 1) > from))
        f = juce::jmax (f, neighbourGap * edgeValue (i - 1));
    if (i < 4 && ! (edgeValue (i + 1) < from))
        f = juce::jmin (f, edgeValue (i + 1) / neighbourGap);
    return f;
}

void BandDisplay::setEdge (int i, float hz)
{
    auto* parameter = state.getParameter (id::edges[(size_t) i]);
    if (parameter == nullptr)
        return;

    const auto value = parameter->convertTo0to1 (limitToNeighbours (i, hz, edgeValue (i)));
    // A double-click arrives while the press of its second click holds the edge's gesture open.
    const bool ownGesture = dragEdge != i;
    if (ownGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    if (ownGesture)
        parameter->endChangeGesture();
    repaintChanges();
}

void BandDisplay::nudgeEdge (int i, float axisFraction)
{
    const auto t = std::log (edgeValue (i) / 20.0f) / axisDecades + axisFraction;
    setEdge (i, 20.0f * std::pow (1100.0f, juce::jlimit (0.0f, 1.0f, t)));
}

void BandDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const bool held = wheelEdge >= 0 && e.position.getDistanceFrom (wheelAnchor) <= wheelHoldDistance;
    // The edge under the pointer, not the one the keyboard has lit.
    const auto edge = held ? wheelEdge : edgeAt ((float) e.x);
    if (edge < 0 || dragEdge >= 0)
        return;

    if (! held)
        wheelAnchor = e.position;
    wheelEdge = edge;
    hoverEdge = edge; // lit with its read-out for the whole burst

    // About a seventieth of the axis per notch; Shift a tenth of that.
    const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                        * (wheel.isReversed ? -1.0f : 1.0f);
    const auto turn = [&] { nudgeEdge (edge, amount * 0.075f * (e.mods.isShiftDown() ? 0.1f : 1.0f)); };
    if (aroundWheelNotch != nullptr)
        aroundWheelNotch (edge, turn);
    else
        turn();
}

void BandDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Two quick right clicks are two menus, not a reset.
    if (e.mods.isPopupMenu())
        return;
    const auto edge = edgeAt ((float) e.x);
    if (edge < 0)
        return;
    if (auto* parameter = state.getParameter (id::edges[(size_t) edge]))
        setEdge (edge, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

bool BandDisplay::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto step = key.getModifiers().isShiftDown() ? 0.001f : 0.01f;

    if (code == juce::KeyPress::leftKey)
        nudgeEdge (focusEdge, -step);
    else if (code == juce::KeyPress::rightKey)
        nudgeEdge (focusEdge, step);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        focusEdge = juce::jlimit (0, 4, focusEdge + (code == juce::KeyPress::upKey ? 1 : -1));
        hoverEdge = focusEdge;
        repaintChanges();
    }
    else if (ParameterMenu::isMenuKey (key))
        showEdgeMenu (focusEdge, std::nullopt);
    else
        return false;

    return true;
}

bool BandDisplay::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown || ! ParameterMenu::isMenuKeyDown())
        return juce::Component::keyStateChanged (isKeyDown);
    showEdgeMenu (focusEdge, std::nullopt);
    return true;
}

void BandDisplay::showEdgeMenu (int edge, std::optional<juce::Point<int>> screenPosition)
{
    auto* parameter = state.getParameter (id::edges[(size_t) edge]);
    if (parameter == nullptr)
        return;

    std::function<void()> enterValue;
    if (onEnterEdgeValue != nullptr)
        enterValue = [this, edge] { onEnterEdgeValue (edge); };
    ParameterMenu menu (*this, *parameter, std::move (enterValue));
    if (spectrumChoice != nullptr)
        menu.appendOwnItems = [choice = spectrumChoice] (juce::PopupMenu& m) { appendSpectrumChoices (m, *choice); };

    // From the keyboard the menu opens at the edge's line, on the plot.
    const auto at = screenPosition.value_or (
        localPointToGlobal (juce::Point<float> (xOf (edgeValue (edge)), plot.getCentreY())).roundToInt());
    menu.showAt (at);
}

void BandDisplay::focusGained (FocusChangeType)
{
    hoverEdge = focusEdge;
    repaintChanges();
}

void BandDisplay::focusLost (FocusChangeType)
{
    hoverEdge = -1;
    repaintChanges();
}

bool BandDisplay::Shown::operator== (const Shown& o) const noexcept
{
    // Bit for bit: any change of a stored value is a change of the picture's inputs.
    static_assert (sizeof (Shown) == sizeof (float) * 26 + sizeof (int) * 3, "no padding to compare");
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): compares bits on purpose (-0 and 0 differ)
    return std::memcmp (this, &o, sizeof (Shown)) == 0;
}

BandDisplay::Shown BandDisplay::current() const noexcept
{
    Shown v;
    for (size_t e = 0; e < v.edges.size(); ++e)
        v.edges[e] = load (edgeValues[e]);
    v.input = load (inputValue);
    for (size_t b = 0; b < bandValues.size(); ++b)
    {
        v.drive[b] = load (bandValues[b].drive);
        v.mix[b] = load (bandValues[b].mix);
        v.mute[b] = load (bandValues[b].mute);
        v.solo[b] = load (bandValues[b].solo);
        v.shape[b] = load (bandValues[b].shape);
    }
    v.hover = hoverEdge;
    v.drag = dragEdge;
    v.trace = traceSerial;
    return v;
}

bool BandDisplay::needsRepaint() const noexcept { return ! painted || stale || ! (current() == accountedFor); }

void BandDisplay::repaintChanges()
{
    const auto v = current();
    if (! painted || stale)
    {
        repaint();
        accountedFor = v;
        stale = false;
        return;
    }
    if (v == accountedFor)
        return;

    repaintRows (*this, changedAreas (accountedFor, v));
    accountedFor = v;
}

juce::Rectangle<float> BandDisplay::readoutBox (juce::Rectangle<float> plot, float x) noexcept
{
    const auto lx = x < plot.getX() + 33.0f ? plot.getX() + 33.0f : juce::jmin (x, plot.getRight() - 33.0f);
    return { lx - 33.0f, plot.getY() + 7.0f, 66.0f, 14.0f };
}

namespace
{
    bool sameBits (float a, float b) noexcept { return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b); }

    template <size_t n>
    bool sameBits (const std::array<float, n>& a, const std::array<float, n>& b) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            if (! sameBits (a[i], b[i]))
                return false;
        return true;
    }
} // namespace

juce::RectangleList<float> BandDisplay::changedAreas (const Shown& a, const Shown& b) const
{
    const auto p = plotArea (screenArea ((float) getWidth(), (float) getHeight()));
    const auto x = [&p] (float hz) { return xOnAxis (p, hz); };
    // A unit of room around everything drawn: its edges' antialiasing, at any scale, lies
    // inside once the areas are rounded out to whole pixels.
    constexpr float room = 1.0f;

    juce::RectangleList<float> areas;
    auto add = [&areas] (float left, float right, float top, float bottom) {
        if (right > left && bottom > top)
            areas.add ({ left - room, top - room, right - left + 2.0f * room, bottom - top + 2.0f * room });
    };

    // A band's block, trace and tag lie between its edges as played, from the tag above the
    // plot to the plot's bottom.
    const auto playedA = playedEdges (a.edges), playedB = playedEdges (b.edges);
    auto addBand = [&] (const std::array<float, 5>& played, size_t band) {
        add (x (played[band]), x (played[band + 1]), p.getY() - 13.0f, p.getBottom());
    };
    // An edge's line and handle; its read-out when lit.
    auto addEdge = [&] (const Shown& v, int e) {
        const auto xe = x (v.edges[(size_t) e]);
        add (xe - 4.5f, xe + 4.5f, p.getY(), p.getBottom());
        if (e == v.hover || e == v.drag)
        {
            const auto box = readoutBox (p, xe);
            add (box.getX(), box.getRight(), box.getY(), box.getBottom());
        }
    };

    // Whether a band is heard depends on every solo.
    const bool everyBand = ! sameBits (a.input, b.input) || ! sameBits (a.solo, b.solo);
    for (size_t band = 0; band < 4; ++band)
        if (everyBand || ! sameBits (playedA[band], playedB[band]) || ! sameBits (playedA[band + 1], playedB[band + 1])
            || ! sameBits (a.drive[band], b.drive[band]) || ! sameBits (a.mix[band], b.mix[band])
            || ! sameBits (a.mute[band], b.mute[band]) || ! sameBits (a.shape[band], b.shape[band]))
        {
            addBand (playedA, band);
            addBand (playedB, band);
        }

    // A cut zone changes between the old and the new place of its end.
    auto addZoneChange = [&] (float hzA, float hzB) {
        if (! sameBits (hzA, hzB))
        {
            const auto xA = x (hzA), xB = x (hzB);
            add (juce::jmin (xA, xB), juce::jmax (xA, xB), p.getY(), p.getBottom());
        }
    };
    addZoneChange (lowCutZoneEnd (playedA), lowCutZoneEnd (playedB));
    addZoneChange (a.edges[4], b.edges[4]);

    // The spectrum lies inside the plot.
    if (a.trace != b.trace)
        add (p.getX(), p.getRight(), p.getY(), p.getBottom());

    for (int e = 0; e < 5; ++e)
    {
        const auto litA = e == a.hover || e == a.drag, litB = e == b.hover || e == b.drag;
        if (litA != litB || ! sameBits (a.edges[(size_t) e], b.edges[(size_t) e]))
        {
            addEdge (a, e);
            addEdge (b, e);
        }
    }

    // A value that puts something off the plot's axis (not a number) leaves no bound to trust.
    if (! areas.getBounds().isFinite())
        return juce::RectangleList<float> (getLocalBounds().toFloat());
    return areas;
}

void BandDisplay::showSpectrum (const SpectrumFeed& feed, double sampleRate, float dt)
{
    const auto off = spectrumChoice == nullptr || spectrumChoice->load() == SpectrumSource::off;
    if (off ? spectrum.clear() : spectrum.update (feed, sampleRate, dt))
        ++traceSerial;
}

void BandDisplay::showPlotMenu (juce::Point<int> screenPosition)
{
    if (spectrumChoice == nullptr)
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel()); // the panel's menus, not the framework's
    appendSpectrumChoices (menu, *spectrumChoice);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        { screenPosition.x, screenPosition.y, 1, 1 }));
}

void BandDisplay::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto screen = screenArea (w, h);
    const auto hole = screen.getWidth() > 8.0f && screen.getHeight() > 8.0f ? screen.reduced (2.0f)
                                                                            : juce::Rectangle<float>();
    caseShadow = outlineWithHole ({ 1.5f, 3.0f, w, h }, 9.0f, hole, 14.0f);
    caseFace = outlineWithHole ({ 0.0f, 0.0f, w, h }, 9.0f, hole, 14.0f);
    screenShape.clear();
    screenShape.addRoundedRectangle (screen, 16.0f);
    layersScale = 0.0f; // the layers are made again for the new size
}
} // namespace zr
