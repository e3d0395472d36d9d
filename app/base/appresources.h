#pragma once

// The resources (images, style sheets, schema, catalogues) live in the base
// library; a program or test that links it calls this once at start.
void halvienInitResources();
