#pragma once

#include "face/GestureRelay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <utility>

namespace zr
{
// Undo and redo of what the user does on the face: one step per change gesture (a drag, a
// key step, a typed value, a switch flip), one per burst of wheel notches on one control,
// one per program chosen and one per A/B switch or copy. Only gestures are recorded, so the host's own automation, which
// comes without them, never is. It hears the gestures through the processor's relay, on
// the message thread alone, whichever thread made them.
class EditorHistory : private GestureRelay::Receiver
{
public:
    EditorHistory (juce::AudioProcessor& p, GestureRelay& gestures) : processor (p), relay (gestures)
    {
        relay.attach (*this);
    }
    ~EditorHistory() override { relay.detach (*this); }

    // Brackets a program change made from the face: the whole state before and after.
    void programWillChange() { programBefore = saveState(); }
    void programChanged()
    {
        if (programBefore.isEmpty())
            return;
        record (new StateStep (*this, std::move (programBefore), saveState()), true);
        programBefore.reset();
    }

    // Makes a change of the face's own one step (an A/B switch, a copy): runs `change` now
    // and again for a redo, `revert` for an undo. The gestures they make are not steps.
    void perform (std::function<void()> change, std::function<void()> revert)
    {
        {
            const juce::ScopedValueSetter<bool> replaying (isReplaying, true);
            change();
        }
        record (new CallStep (std::move (change), std::move (revert)), true);
    }

    // While a gesture is open (a drag, say) its step is not made yet, so an undo then would
    // take back the step before it under the moving control. The control holds the host's
    // gesture and only it can end it, so the undo waits for the end of every open gesture and
    // then takes back the step they made (none, if they changed nothing); a redo then is dropped.
    bool undo()
    {
        relay.deliverPending(); // a gesture begun elsewhere before the key is open now
        if (! openGestures.empty())
            return undoWhenClosed = true;
        return replay ([this] { return steps.undo(); });
    }
    bool redo()
    {
        relay.deliverPending();
        if (! openGestures.empty())
            return true;
        return replay ([this] { return steps.redo(); });
    }
    bool canUndo() const { return steps.canUndo(); }

    // Runs one wheel notch on the parameter at `index`. Notches on one parameter less than
    // half a second apart, with nothing else done between, make one step.
    template <typename Fn>
    void wheelNotch (int index, Fn&& turn)
    {
        const juce::ScopedValueSetter<int> notch (wheelParameter, index);
        turn();
    }
    static constexpr double burstGapMs = 500.0;
    // Milliseconds, for telling notches of one burst apart from the next.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
    bool handleKey (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        if (! mods.isCommandDown())
            return false;
        const auto c = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
        if (c == 'z')
            return mods.isShiftDown() ? redo() : undo();
        if (c == 'y')
            return redo();
        return false;
    }

private:
    // Sets one parameter as a host gesture.
    struct ParameterStep : juce::UndoableAction
    {
        ParameterStep (juce::AudioProcessorParameter& p, float from, float to) : param (p), before (from), after (to) {}
        bool perform() override { return set (after); }
        bool undo() override { return set (before); }
        bool set (float v)
        {
            if (juce::exactlyEqual (param.getValue(), v))
                return true;
            param.beginChangeGesture();
            param.setValueNotifyingHost (v);
            param.endChangeGesture();
            return true;
        }
        // The notches of a wheel burst become one step, from before the first to after the last.
        juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
        {
            auto* later = dynamic_cast<ParameterStep*> (next);
            if (later == nullptr || &later->param != &param)
                return nullptr;
            return new ParameterStep (param, before, later->after);
        }
        juce::AudioProcessorParameter& param;
        float before, after;
    };

    // A change made by calls, already made when it is recorded.
    struct CallStep : juce::UndoableAction
    {
        CallStep (std::function<void()> change, std::function<void()> revert)
            : forward (std::move (change)), back (std::move (revert))
        {
        }
        bool perform() override
        {
            if (! std::exchange (recorded, true))
                return true; // the record of a change already made
            forward();
            return true;
        }
        bool undo() override
        {
            back();
            return true;
        }
        std::function<void()> forward, back;
        bool recorded = false;
    };

    // Restores a whole state, program included, as a restored session would.
    struct StateStep : juce::UndoableAction
    {
        StateStep (EditorHistory& h, juce::MemoryBlock from, juce::MemoryBlock to)
            : history (h), before (std::move (from)), after (std::move (to))
        {
        }
        bool perform() override { return restore (after); }
        bool undo() override { return restore (before); }
        bool restore (const juce::MemoryBlock& state)
        {
            if (history.saveState() == state)
                return true;
            history.processor.setStateInformation (state.getData(), (int) state.getSize());
            history.processor.updateHostDisplay (
                juce::AudioProcessor::ChangeDetails().withProgramChanged (true).withParameterInfoChanged (false));
            return true;
        }
        EditorHistory& history;
        juce::MemoryBlock before, after;
    };

    juce::MemoryBlock saveState() const
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void record (juce::UndoableAction* step, bool newStep)
    {
        if (newStep)
        {
            burstParameter = -1;
            steps.beginNewTransaction();
        }
        steps.perform (step); // the change has happened already; performing it again does nothing
        recordedWhileWaiting = undoWhenClosed;
    }

    template <typename Fn>
    bool replay (Fn&& fn)
    {
        relay.deliverPending(); // gestures made elsewhere before the key are steps before it
        burstParameter = -1;
        const juce::ScopedValueSetter<bool> replaying (isReplaying, true);
        return fn();
    }

    void gesture (const GestureRelay::Gesture& g) override
    {
        if (g.begins)
            gestureBegan (g.index, g.value);
        else
            gestureEnded (g.index, g.value);
    }

    void gestureBegan (int index, float value)
    {
        if (isReplaying)
            return;
        if (parameterAt (index) != nullptr)
            openGestures[index] = value;
    }

    // `value` is the parameter's as the gesture ended, wherever the parameter has gone since.
    void gestureEnded (int index, float value)
    {
        const auto open = openGestures.find (index);
        if (open == openGestures.end())
            return;
        const auto before = open->second;
        openGestures.erase (open);
        const bool wheel = index == wheelParameter;
        const auto now = clock();
        const bool sameBurst = wheel && index == burstParameter && now - burstLastNotch < burstGapMs;
        if (auto* p = parameterAt (index); p != nullptr && ! juce::exactlyEqual (value, before))
            record (new ParameterStep (*p, before, value), ! sameBurst);
        if (wheel)
        {
            // A notch that moved nothing, against a stop, still keeps the burst going.
            burstParameter = index;
            burstLastNotch = now;
        }
        if (undoWhenClosed && openGestures.empty())
        {
            undoWhenClosed = false;
            if (std::exchange (recordedWhileWaiting, false))
                undo();
        }
    }

    juce::AudioProcessorParameter* parameterAt (int index) const
    {
        const auto& all = processor.getParameters();
        return juce::isPositiveAndBelow (index, all.size()) ? all[index] : nullptr;
    }

    juce::AudioProcessor& processor;
    GestureRelay& relay;
    juce::UndoManager steps { 0, 100 };
    std::map<int, float> openGestures; // value at the start of each gesture still open
    juce::MemoryBlock programBefore;
    bool isReplaying = false;
    // An undo asked for while a gesture was open, and whether a step was made since.
    bool undoWhenClosed = false, recordedWhileWaiting = false;
    int wheelParameter = -1; // the parameter a wheel notch is moving now
    int burstParameter = -1; // the parameter of the wheel burst the last step holds
    double burstLastNotch = 0.0;
};
} // namespace zr
