// A file of the store held in memory: a registry hive or win.ini.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lv::store {

class Document {
 public:
  virtual ~Document() = default;
  // Replaces the content with the parsed text; false (with a line-numbered
  // reason) when the text is not a valid file of this kind.
  virtual bool Parse(std::string_view text, std::string& error) = 0;
  virtual std::string Serialize() const = 0;
};

using DocumentFactory = std::unique_ptr<Document> (*)();

enum class Access {
  kOk,
  kBad,      // the file did not parse; it was set aside and is now absent
  kIoError,  // the file or the store lock could not be read or taken
};

}  // namespace lv::store
