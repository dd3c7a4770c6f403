#pragma once
#include "engine/EndWithError.h"
#include "ExitStatus.h"
