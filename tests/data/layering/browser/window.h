#pragma once
#include "device/ui/dialog.h"
