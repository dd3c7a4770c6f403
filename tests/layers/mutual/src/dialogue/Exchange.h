#pragma once
#include "engine/EnginePort.h"
