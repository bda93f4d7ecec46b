// Mnemonics of a menu bar, as desktops expect them: a caption that marks
// its letter with "&" keeps it ("&File", "&Help"); every other caption gets
// the first free letter, preferring the first letter of a word, so that Alt
// plus a letter opens each menu and no two menus shown together share one.
// "&&" is a literal ampersand, not a mark.
#pragma once

#include <string>
#include <vector>

namespace lv::ui {

struct MenuCaption {
  std::string text;
  // Captions of one group (0 or more) are never shown together (the
  // function menus: one at a time), so they may share a letter; -1: always
  // shown.
  int group = -1;
};

// The captions with their mnemonics marked, in the same order.
std::vector<std::string> WithMnemonics(const std::vector<MenuCaption>& captions);

// The letter a caption marks, lower case; 0 when it marks none.
char MarkedMnemonic(const std::string& caption);

}  // namespace lv::ui
