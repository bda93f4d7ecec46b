#include "lvadmin/ui/presenters/menu_mnemonics.h"

#include <cctype>
#include <set>

namespace lv::ui {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Marks the first free letter: first letters of words, then any letter.
std::string Mark(const std::string& text, const std::set<char>& taken, char* chosen) {
  *chosen = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (!IsLetterOrDigit(c) || taken.count(Lower(c)) != 0) continue;
      const bool word_start = i == 0 || text[i - 1] == ' ';
      if (pass == 0 && !word_start) continue;
      *chosen = Lower(c);
      return text.substr(0, i) + "&" + text.substr(i);
    }
  }
  return text;
}

}  // namespace

char MarkedMnemonic(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return Lower(caption[i + 1]);
  }
  return 0;
}

std::vector<std::string> WithMnemonics(const std::vector<MenuCaption>& captions) {
  std::vector<std::string> out;
  std::set<char> taken;
  for (const MenuCaption& c : captions) {
    if (const char m = MarkedMnemonic(c.text)) taken.insert(m);
  }
  for (const MenuCaption& c : captions) out.push_back(c.text);
  // Captions always shown first, in order; each takes its letter.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i].group >= 0 || MarkedMnemonic(captions[i].text) != 0) continue;
    char chosen = 0;
    out[i] = Mark(captions[i].text, taken, &chosen);
    if (chosen != 0) taken.insert(chosen);
  }
  // Then each grouped caption against those; members of a group avoid
  // only the letters of the always-shown captions.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i].group < 0 || MarkedMnemonic(captions[i].text) != 0) continue;
    char chosen = 0;
    out[i] = Mark(captions[i].text, taken, &chosen);
  }
  return out;
}

}  // namespace lv::ui
