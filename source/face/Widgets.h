#pragma once

// Every widget of the face. Each widget's own header includes only what the widget needs;
// this one also brings the processor, the look-and-feel and the textures, which the tests,
// tools and benches that build widgets on a processor's tree use beside them.

#include "face/AnalogLookAndFeel.h"
#include "PluginProcessor.h"
#include "face/RadialPixels.h"
#include "face/RecordedFills.h"
#include "face/Texture.h"

#include "face/widgets/BandDisplay.h"
#include "face/widgets/Knob.h"
#include "face/widgets/KnobSlider.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/Nixie.h"
#include "face/widgets/ToggleSwitch.h"
#include "face/widgets/VUMeter.h"
#include "face/widgets/WidgetDrawing.h"
