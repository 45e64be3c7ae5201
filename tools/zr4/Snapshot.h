#pragma once

#include "Cli.h"

#include <juce_graphics/juce_graphics.h>

// `zr4 snapshot`: pictures of the face, drawn headless with the real look-and-feel.
namespace zr::cli
{
// The contact sheet of every widget in each of its states, at the given scale
// (1 = one pixel per unit, 2 for HiDPI).
juce::Image drawWidgetSheet (float scale);

// The band display and meter rows of the sheet: their height in units, and their drawing
// into `area` (units; the graphics context is already scaled).
int displaySheetHeight();
void drawDisplaySheet (juce::Graphics& g, juce::Rectangle<int> area);

// Writes a PNG through a temporary file.
void writeSnapshotPng (const juce::Image& image, const juce::File& target);

// `zr4 snapshot editor OUT.png [options]`.
int runEditorSnapshot (ArgReader& reader);

// The editor window at `scale` with its needles settled on the given linear RMS levels.
juce::Image drawEditorFace (ZR4Processor& processor, float scale, float inputLevel, float outputLevel, bool clip);

// Selects `program` on `processor` and writes its editor at design size as a PNG. Reusing one
// processor for many faces renders the background once.
void writeEditorFace (ZR4Processor& processor, int program, float inputLevel, float outputLevel, bool clip,
                      const juce::File& target);
} // namespace zr::cli
