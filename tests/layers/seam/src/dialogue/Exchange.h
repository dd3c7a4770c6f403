#pragma once
#include "ui/CUserInterface.h"
