#pragma once

// The resources (images, style sheets, schema, catalogues) live in the static
// library; a program or test that links it calls this once at start.
void halvienInitResources();

// Applies the application-wide style sheet (":/res/qss/qsstest.qss"); a
// sheet that cannot be read is skipped. Returns whether one was applied.
bool halvienApplyStyleSheet();

// Maps the font families named by the style sheets and forms (Tahoma,
// Microsoft YaHei UI) to families found on this machine, with a CJK family
// for the Japanese texts.
void halvienInstallFontSubstitutions();
