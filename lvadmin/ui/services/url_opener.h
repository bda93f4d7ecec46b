// Opens an address with the system's default handler (the device's web
// console). Tests record the address instead of starting a browser.
#pragma once

#include <string>

namespace lv::ui {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when no handler could be started.
  virtual bool Open(const std::string& url) = 0;
};

}  // namespace lv::ui
