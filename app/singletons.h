#pragma once

// Destroys the process-wide objects in a safe order (the database access
// before the configuration). Runs at process exit on its own; tests call it
// before their temporary folders go away.
void halvienDestroySingletons();
