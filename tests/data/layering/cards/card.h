#pragma once
#include "browser/window.h"
