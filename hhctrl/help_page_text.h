// What a help page's text is checked for before its trial
// (help_page_trial.h): its size, and the lengths it writes in its tags and
// its style elements (help_page_lengths.h). A page beyond either is not
// tried; what showing a page costs is left to its trial, which meets it
// as the viewer would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hhctrl {

// The largest page: a larger one is not even read.
inline constexpr std::size_t kMaxPageBytes = 1u << 20;

// True when the lengths of every start tag (outside comments) and of every
// style element of a page of HTML are within the bounds.
bool PageLengthsFit(std::string_view html);

// Why a page of `bytes` bytes is not shown; nothing when its size may be.
std::optional<std::string> SizeFault(std::uint64_t bytes);
// Why a page is not shown for its text (such as "it is larger than a help
// page may be"); nothing when it may be tried.
std::optional<std::string> PageTextFault(std::string_view html);

}  // namespace hhctrl
