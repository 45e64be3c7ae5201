#include "Snapshot.h"

namespace zr::cli
{
juce::Image drawWidgetSheet (float)
{
    throw Error ("the widget sheet is not built yet");
}
} // namespace zr::cli
