#pragma once

// Procedural surfaces and wear: painted steel panels, scratches, rust runs, dents,
// screws, rivets and worn lettering. Every random choice is seeded, so a face
// painted twice looks the same. Each part has its own header in face/texture/; this one
// brings them all with the palette's seeded hashes.

#include "face/Palette.h"

#include "face/texture/BatteredPanel.h"
#include "face/texture/PanelSet.h"
#include "face/texture/SurfaceDetails.h"
#include "face/texture/WornText.h"
