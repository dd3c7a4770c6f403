#pragma once
#include "platform/CClock.h"
