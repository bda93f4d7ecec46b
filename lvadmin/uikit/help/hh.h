// Unit Hh: finds the HTML Help control through its class key in the
// registry store, loads its library and binds its entries; unloads it at
// the end. Started explicitly by the program's main (InitHhUnit before the
// other help units, FinalizeHhUnit after them).
//
// The control counts as loaded only when every entry is bound: a library
// without "HtmlHelpA" or "HtmlHelpW" is unloaded again, so nothing is ever
// called through an unbound entry.
#pragma once

#include <string>

#include "hhctrl/html_help_api.h"

namespace lv::uikit {

// The loaded control's library handle; null when not loaded.
inline void* HHCtrlHandle = nullptr;
inline hhctrl::HtmlHelpAProc HtmlHelpA = nullptr;
inline hhctrl::HtmlHelpWProc HtmlHelpW = nullptr;
// The entry every caller uses: "HtmlHelpA" again.
inline hhctrl::HtmlHelpAProc HtmlHelp = nullptr;
// Load the control when the unit starts.
inline bool AutoLoadAPI = true;

// The control's file as its class key names it; empty when the key or its
// value is missing, or the value names no existing file.
std::string GetPathToHHCtrlOCX();
// Loads and binds the control when it is not loaded and its file exists.
void LoadHtmlHelp();
void UnloadHtmlHelp();
// Why the last LoadHtmlHelp left the control unloaded (empty after success).
const std::string& HtmlHelpLoadError();

void InitHhUnit();
void FinalizeHhUnit();

}  // namespace lv::uikit
