// The settings of how the text is shown and of new documents, as the
// settings file holds them under [Markwright] and [Html Editor]. The View
// menu's toggles are settings too: the menu and the settings dialog change
// the same keys, and a hand-edited file sets both.
#pragma once

#include <QString>

#include "base/LineBreaks.h"

// "on", "true", "yes", "1" and "off", "false", "no", "0" in any case; else
// Default.
bool SettingIsOn(const QString& Value, bool Default);

// A View menu toggle's key under [Markwright]; without it, the choice the
// menu made before it was a setting, remembered in the program's state,
// else Default.
bool ViewSetting(const char* Key, bool Default);
void SetViewSetting(const char* Key, bool On);

// FontSize= under [Markwright]: the text shown at this many points; 0 for
// the document's own size (blank, or no number from 4 to 96).
int FontSizeSetting();
// TabWidth= under [Markwright]: tab stops every this many characters; 0
// for the document's own (blank, or no number from 1 to 32).
int TabWidthSetting();
// LineBreak= under [Html Editor]: the break of new documents' lines, "LF"
// or "CRLF" ("CR LF", "unix", "windows" read too); false when there is
// none, the template's own breaks staying.
bool NewDocumentLineBreak(TLineBreak& Break);

// The text's own size, in points, that FontSize= is measured against.
inline constexpr int DocumentPointSize = 10;
