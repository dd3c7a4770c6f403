#pragma once
#include "dialogue/Exchange.h"
