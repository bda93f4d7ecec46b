// Fuzz target: the compiled help file reader over any bytes. Opening, the
// context map and reading what the file lists must end in a file or in
// "unreadable", without a fault, a hang or unbounded memory; the checks of
// a page's text take any object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hhctrl/chm_archive.h"
#include "hhctrl/help_page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes as a page, too.
  (void)hhctrl::PageTextFault(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string error;
  const std::unique_ptr<hhctrl::ChmArchive> chm =
      hhctrl::ChmArchive::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.chm", &error);
  if (chm == nullptr) {
    if (error.find("is unreadable: ") == std::string::npos) std::abort();
    return 0;
  }
  // The viewer's reads: topics by number, then pages and what they name.
  for (std::uint32_t context : {10u, 1001u, 2005u}) {
    const std::string topic = chm->ContextTopic(context);
    if (!topic.empty() && !chm->Read(topic)) std::abort();  // a topic is an object
  }
  std::size_t objects = 0;
  for (const std::string& object : chm->Objects()) {
    if (++objects > 64) break;
    if (const std::optional<std::string> bytes = chm->Read(object)) {
      if (chm->Size(object) != bytes->size()) std::abort();
      (void)hhctrl::PageTextFault(*bytes);
    }
    (void)chm->ResolveName(object);
  }
  (void)chm->ResolveName(std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 300)));
  return 0;
}
