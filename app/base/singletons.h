#pragma once

// Destroys the process-wide objects, the newest first (the database access
// before the configuration it read its file name from). Runs at process exit
// on its own; tests call it before their temporary folders go away.
void halvienDestroySingletons();
