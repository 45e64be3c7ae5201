#pragma once

#include "Palette.h"
