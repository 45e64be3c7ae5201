#pragma once

// Every widget of the face; each widget's own header includes only what the widget needs.

#include "face/widgets/BandDisplay.h"
#include "face/widgets/Knob.h"
#include "face/widgets/KnobSlider.h"
#include "face/widgets/KnobStyle.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/Nixie.h"
#include "face/widgets/ToggleSwitch.h"
#include "face/widgets/ValueField.h"
#include "face/widgets/VUMeter.h"
#include "face/widgets/WidgetDrawing.h"
