// Runs the suite inside an initialised framework: a message manager for the
// parameter, component and timer code. Only the tests that open windows need a display.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // Before the framework's own display connection: the editor tests open real windows.
    const testsupport::WindowManagerAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
