// The devices' side of the setting commands: one decoder per command,
// each writing the command's payload into the device's settings. Values go
// back out through the query encoders, so a setting followed by its query
// returns what was set. Secrets (password, private key, mail password)
// arrive masked with the password of the session's login.
//
// The time-server, mail, SNMP-trap, DNS, TCP-client and UDP settings are
// only stored: the emulator never acts on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devsim/model/device_settings.h"

namespace devsim::model {

inline constexpr std::uint8_t kStatusOk = 1;
inline constexpr std::uint8_t kStatusRefused = 0;
inline constexpr std::uint8_t kStatusBadArgument = 0xFB;

// The baud rates a line-settings index names.
inline constexpr std::uint32_t kBaudTable[] = {50,   75,   110,  134,   150,   300,
                                               600,  1200, 1800, 2400,  4800,  7200,
                                               9600, 19200, 38400, 57600, 115200};

struct CommandOutcome {
  std::uint8_t status = kStatusRefused;
  std::vector<std::uint8_t> payload;  // after the 4-byte reply header
};

// Applies one whole request (header and payload) of a logged-in session.
// `login_password` unmasks secrets; `tick` is the device's clock for the
// mail-account read. Unknown commands and bad arguments are refused.
CommandOutcome ApplySetting(DeviceSettings& settings, const std::uint8_t* request,
                            std::size_t length, const std::string& login_password,
                            std::uint32_t tick);

// MD5 over text followed by four bytes (the login response and the masks).
std::vector<std::uint8_t> Md5With(const std::string& text, const std::uint8_t four[4]);

}  // namespace devsim::model
