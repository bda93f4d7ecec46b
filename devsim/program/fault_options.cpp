/*
 * Turns --fault text into a FaultOption and the devices its WHICH picks. ParseFaultOption splits
 * the text at its last colon, looks the kind up in kKinds and reads the kind's value within its
 * range. SelectDevices turns WHICH into indices into the device table. Both return nullopt on text
 * they do not accept, and they write a message to *error when error is not null.
 */
#include "devsim/program/fault_options.h"

#include <climits>

#include "platform/text/integer_text.h"

namespace devsim {

const char* const kFaultHelp = R"(  --fault WHICH:KIND[=VALUE]
                       put a fault on devices (repeatable). WHICH is "all",
                       an index N or a range N-M (devices count from 0), or
                       an address a.b.c.d. KIND is one of:
                         drop=N         the next N management requests
                                        (UDP 4800) get no answer
                         delay=MS       every answer leaves MS ms late
                                        (management, sessions, driver
                                        channel replies)
                         status=B       management and session replies
                                        carry status byte B (1..255)
                         short=N        management replies cut to N bytes;
                                        session replies cut after N bytes
                                        and the session closed
                         refuse         connects to TCP 4900 and to the
                                        driver channels are refused
                         reset          session connects are reset; driver
                                        channel connections are reset when
                                        the port would first answer
                         offline=S[@T]  T s after start (default 0) the
                                        device is away for S s: no answers,
                                        connections ended, connects refused
                       e.g. --fault 3:drop=2 --fault 0-9:delay=1500
                            --fault 127.0.1.5:offline=30@60
)";

namespace {

// One row per fault kind: the name after the colon, whether it takes =VALUE, the inclusive range
// of that value, and the words the error message uses for it.
struct KindName {
  const char* name;
  FaultKind kind;
  bool takes_value;
  std::int64_t min;
  std::int64_t max;
  const char* value_text;
};

constexpr KindName kKinds[] = {
    {"drop", FaultKind::kDrop, true, 1, 1000000, "a count from 1 to 1000000"},
    {"delay", FaultKind::kDelay, true, 0, 600000, "milliseconds from 0 to 600000"},
    {"status", FaultKind::kStatus, true, 1, 255, "a status byte from 1 to 255"},
    {"short", FaultKind::kShort, true, 0, 65535, "a length from 0 to 65535"},
    {"refuse", FaultKind::kRefuse, false, 0, 0, ""},
    {"reset", FaultKind::kReset, false, 0, 0, ""},
    {"offline", FaultKind::kOffline, true, 1, 86400, "seconds from 1 to 86400"},
};

std::optional<int> Number(const std::string& text, std::int64_t min, std::int64_t max) {
  // Reads decimal or 0x-prefixed text within [min, max]. Every range used here fits in int, so the
  // cast keeps the value.
  std::optional<std::int64_t> value = lv::text::ReadInteger(text, min, max, lv::text::IntegerForm::kDecimalOr0x);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// Always returns false. error may be null when the caller wants no message.
bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace

std::optional<FaultOption> ParseFaultOption(const std::string& text, std::string* error) {
  // The last colon separates WHICH from the kind, so the kind part never contains a colon. Text
  // with no colon, or with an empty WHICH, is refused. Example: "3:drop=2" gives which "3", name
  // "drop" and value "2".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    Fail(error, "a fault is WHICH:KIND[=VALUE], not \"" + text + "\"");
    return std::nullopt;
  }
  FaultOption option;
  option.which = text.substr(0, colon);
  const std::string what = text.substr(colon + 1);
  const std::size_t equals = what.find('=');
  // With no '=', equals is npos, so name is the whole kind part and value is empty.
  const std::string name = what.substr(0, equals);
  const std::string value = equals == std::string::npos ? std::string() : what.substr(equals + 1);
  for (const KindName& kind : kKinds) {
    if (name != kind.name) continue;
    option.kind = kind.kind;
    if (!kind.takes_value) {
      // A kind that takes no value is refused with any '=', even an empty one as in "refuse=".
      if (equals != std::string::npos) {
        Fail(error, std::string("fault \"") + kind.name + "\" takes no value");
        return std::nullopt;
      }
      return option;
    }
    std::string amount = value;
    // Only offline splits its value at '@'. In "30@60", 30 is the seconds away, checked against
    // 1-86400 below, and 60 is the start in seconds, from 0 to 86400. Without '@', after_s stays
    // 0.
    if (kind.kind == FaultKind::kOffline && value.find('@') != std::string::npos) {
      amount = value.substr(0, value.find('@'));
      std::optional<int> after = Number(value.substr(value.find('@') + 1), 0, 86400);
      if (!after) {
        Fail(error, "offline=S@T needs T in seconds from 0 to 86400, not \"" + value + "\"");
        return std::nullopt;
      }
      option.after_s = *after;
    }
    std::optional<int> number = Number(amount, kind.min, kind.max);
    if (!number) {
      // The message quotes the whole value, including any @T part.
      Fail(error, std::string("fault \"") + kind.name + "\" needs " + kind.value_text + ", not \"" + value + "\"");
      return std::nullopt;
    }
    option.value = *number;
    return option;
  }
  Fail(error, "unknown fault \"" + name + "\" (drop, delay, status, short, refuse, reset or offline)");
  return std::nullopt;
}

std::optional<std::vector<int>> SelectDevices(const std::string& which, const std::vector<Device>& devices,
                                              std::string* error) {
  const int count = static_cast<int>(devices.size());
  std::vector<int> chosen;
  std::uint32_t addr = 0;
  // An empty device table leaves chosen empty even for "all", so that case fails below.
  if (which == "all") {
    for (int i = 0; i < count; ++i) chosen.push_back(i);
  } else if (which.find('.') != std::string::npos) {
    if (!ParseAddress(which, &addr)) {
      Fail(error, "\"" + which + "\" is not an address");
      return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
      if (devices[static_cast<std::size_t>(i)].addr == addr) chosen.push_back(i);
    }
  } else {
    // The dash is searched from position 1, so the first character is never taken as the
    // separator. Without a dash, last equals first.
    const std::size_t dash = which.find('-', 1);
    std::optional<int> first = Number(which.substr(0, dash), 0, INT_MAX);
    std::optional<int> last = dash == std::string::npos ? first : Number(which.substr(dash + 1), 0, INT_MAX);
    if (!first || !last || *last < *first) {
      Fail(error, "\"" + which + "\" names no devices (all, N, N-M or an address)");
      return std::nullopt;
    }
    // A range that runs past the table stops at its end: "2-9" with 5 devices picks 2, 3 and 4,
    // and "7" picks none and fails below.
    for (int i = *first; i <= *last && i < count; ++i) chosen.push_back(i);
  }
  if (chosen.empty()) {
    Fail(error, "\"" + which + "\" names none of the " + std::to_string(count) + " devices");
    return std::nullopt;
  }
  return chosen;
}

}  // namespace devsim
