#pragma once

// The resources (images, style sheets, schema, catalogues) live in the static
// library; a program or test that links it calls this once at start.
void halvienInitResources();

// Maps the font families named by the style sheets and forms (Tahoma,
// Microsoft YaHei UI) to families found on this machine, with a CJK family
// for the Japanese texts.
void halvienInstallFontSubstitutions();
