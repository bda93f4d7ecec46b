// Filling a translatable text that holds numbers.
//
// Message 601 ("Found %d Lorvane(s), remain timeout = %d sec") comes from
// the message file, so a translator's text must never reach printf: only
// %d (taking the next number) and %% are substituted, and every other
// character, any other % sequence included, is copied as it stands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lv::core {

// A %d without a number left becomes the empty text.
std::string FormatNumbers(std::string_view format, std::initializer_list<long long> numbers);

}  // namespace lv::core
