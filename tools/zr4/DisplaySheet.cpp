#include "Snapshot.h"

namespace zr::cli
{
int displaySheetHeight() { return 0; }
void drawDisplaySheet (juce::Graphics&, juce::Rectangle<int>) {}
} // namespace zr::cli
