/*
 * Decides on each timer tick whether a tip is due, with which text and where. update() compares
 * the pointer with what earlier ticks left: whether it has moved since waitForMove(), since when
 * it has rested, and which text is up. When a tip is due, show() lets the base class size the
 * window, then moves it to the spot place() picks, all in the editor's coordinates. A click or
 * wheel turn hides the tip and calls waitForMove(), which starts the cycle again.
 */
#include "face/FaceTooltipWindow.h"

#include "face/FacePanel.h"

#include <limits>

namespace zr
{
namespace
{
    // Pointer travel below this is a hand resting on the mouse, not a move.
    constexpr float moveSlack = 2.5f;
    constexpr int gap = 4;          // between a tip and its control
    constexpr int searchSpan = 160; // how far from its control a tip may go to find clear room

    int overlap (juce::Rectangle<int> tip, const std::vector<juce::Rectangle<int>>& keepClear)
    {
        int covered = 0;
        for (const auto& r : keepClear)
        {
            const auto both = tip.getIntersection (r);
            // Rectangles that do not meet add 0. Those that overlap each other each count, so a
            // knob that is also the control under the pointer weighs double in place().
            covered += both.getWidth() * both.getHeight();
        }
        return covered;
    }
} // namespace

FaceTooltipWindow::FaceTooltipWindow (juce::Component& e, FacePanel& f)
    : juce::TooltipWindow (&e, delayMs), editor (e), face (f)
{
    waitForMove();
}

FaceTooltipWindow::~FaceTooltipWindow() = default;

void FaceTooltipWindow::timerCallback() { update (clock()); }

void FaceTooltipWindow::waitForMove()
{
    movedFrom = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    arrived = false;
}

void FaceTooltipWindow::update (double now)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto position = source.getScreenPosition();
    auto* under = source.isTouch() ? nullptr : source.getComponentUnderMouse();
    if (under != nullptr && ! editor.isParentOf (under))
        under = nullptr;

    arrived = arrived || position.getDistanceFrom (movedFrom) > moveSlack;
    // lastPosition changes only here, so slow drift adds up: at 1 px a tick, the third tick is 3
    // px away and restarts the rest. lastUnder is only compared, never dereferenced, since its
    // component may be gone by now.
    if (under != lastUnder || position.getDistanceFrom (lastPosition) > moveSlack)
    {
        lastUnder = under;
        lastPosition = position;
        restingSince = now;
    }

    const auto tip = arrived && under != nullptr ? getTipFor (*under) : juce::String();
    if (tip.isEmpty())
        return hide();
    // A tip on show follows the pointer from one control to the next at once.
    if (isVisible() ? tip != shown : now - restingSince >= delayMs)
        show (tip, *under, position);
}

juce::String FaceTooltipWindow::getTipFor (juce::Component& c)
{
    // The walk stops at the first TooltipClient, even one whose tip is empty; its parents are not
    // asked then.
    auto* owner = &c;
    while (dynamic_cast<juce::TooltipClient*> (owner) == nullptr && owner->getParentComponent() != nullptr)
        owner = owner->getParentComponent();
    return juce::TooltipWindow::getTipFor (*owner);
}

void FaceTooltipWindow::show (const juce::String& tip, juce::Component& under, juce::Point<float> screenPosition)
{
    displayTip (screenPosition.roundToInt(), tip); // sized by the look-and-feel
    // Must follow displayTip(), which gives the window the size that place() needs.
    setBounds (place (getWidth(), getHeight(), controlArea (under, screenPosition), keepClearAreas(),
                      editor.getLocalBounds()));
    shown = tip;
}

void FaceTooltipWindow::hide()
{
    hideTip();
    shown.clear();
}

void FaceTooltipWindow::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        hide();
}

void FaceTooltipWindow::mouseDown (const juce::MouseEvent&)
{
    hide();
    waitForMove();
}

void FaceTooltipWindow::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    hide();
    waitForMove();
}

juce::Rectangle<int> FaceTooltipWindow::controlArea (juce::Component& under, juce::Point<float> screenPosition) const
{
    // The face's own child that holds the pointer: a knob for its dial, a lamp for the face.
    juce::Component* control = nullptr;
    if (&under == &face)
    {
        const auto p = face.getLocalPoint (nullptr, screenPosition);
        // There is no early exit: of several children under the pointer the last one wins, which
        // is the one drawn on top.
        for (auto* child : face.getChildren())
            if (child->isVisible() && child->getBounds().toFloat().contains (p))
                control = child;
    }
    else
    {
        // The pointer may be several levels deep in a control; the ancestor directly below the
        // face is the one wanted. Outside the face the loop runs out and leaves null.
        for (auto* c = &under; c != nullptr && c != &face; c = c->getParentComponent())
            if (c->getParentComponent() == &face)
                control = c;
    }

    if (control == nullptr)
        return juce::Rectangle<int> (16, 16).withCentre (editor.getLocalPoint (nullptr, screenPosition).toInt());
    return editor.getLocalArea (&face, control->getBounds());
}

std::vector<juce::Rectangle<int>> FaceTooltipWindow::keepClearAreas() const
{
    std::vector<juce::Rectangle<int>> areas { editor.getLocalArea (&face, face.widgets().bandDisplay.getBounds()) };
    for (auto& knob : face.widgets().knobs)
        areas.push_back (editor.getLocalArea (&face, knob->getBounds()));
    return areas;
}

juce::Rectangle<int> FaceTooltipWindow::place (int w, int h, juce::Rectangle<int> control,
                                               const std::vector<juce::Rectangle<int>>& keepClear,
                                               juce::Rectangle<int> area)
{
    auto clear = keepClear;
    clear.push_back (control);

    // Nearest first: just below or above the control, then farther off, centred on it or
    // flush with either side.
    juce::Rectangle<int> best;
    int leastCovered = std::numeric_limits<int>::max();
    for (int away = 0; away <= searchSpan; away += 2)
        for (const int y : { control.getBottom() + gap + away, control.getY() - gap - h - away })
            for (const int x : { control.getCentreX() - w / 2, control.getX(), control.getRight() - w })
            {
                // Pulling the tip into the area can push it onto the control, so the overlap is
                // measured afterwards. With an area 400 high, a control from 380 to 396 and a tip
                // 20 high, the place below starts at 400, is pulled up to 380 and covers the
                // control; the one above, at 356, is clear of it.
                const auto tip = juce::Rectangle<int> (x, y, w, h).constrainedWithin (area);
                const auto covered = overlap (tip, clear);
                if (covered == 0)
                    return tip;
                // Strictly less, so of equally bad places the earlier, nearer one stays.
                if (covered < leastCovered)
                {
                    best = tip;
                    leastCovered = covered;
                }
            }
    return best;
}
} // namespace zr
