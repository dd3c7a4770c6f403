#pragma once
#include <string>
#include "platform/CClock.h"
