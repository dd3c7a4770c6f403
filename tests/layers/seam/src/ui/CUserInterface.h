#pragma once
#include "engine/EndWithError.h"
