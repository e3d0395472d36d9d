#pragma once
#include "cards/card.h"
