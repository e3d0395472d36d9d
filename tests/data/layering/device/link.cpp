// The device link reaching into its own dialogs, a folder of the interface.
#include "device/ui/dialog.h"
#include "db/reader.h"
#include "ui_dialog.h"
