// A storage file that reaches up into the interface.
#include "db/reader.h"
#include "model/record.h"
#include "cards/card.h"
