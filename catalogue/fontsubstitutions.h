#pragma once

// Maps the font families named by the style sheets and forms (Tahoma,
// Microsoft YaHei UI) to families found on this machine, with a CJK family
// for the Japanese texts.
void halvienInstallFontSubstitutions();
