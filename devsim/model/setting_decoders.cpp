/*
 * Decodes one setting command of a logged-in session and writes its payload into DeviceSettings,
 * returning a status and, for the mail-account read, a reply payload. ApplySetting reads the
 * command key from byte 0 and first handles the masked secrets and the mail account. It then
 * offers the request in turn to DeviceWide, Network and Ports, and each of these clears its known
 * flag when the key is not its own. Every read goes through Request. Per-port commands go through
 * ForPorts and per-interface ones through ForInterface, which refuse numbers the device does not
 * have.
 */
#include "devsim/model/setting_decoders.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace devsim::model {

namespace {

// The request as a decoder reads it: bytes past the end read 0.
struct Request {
  const std::uint8_t* data;
  std::size_t length;
  std::uint8_t Byte(std::size_t at) const { return at < length ? data[at] : 0; }
  // Low byte first: bytes 0x34 0x12 give 0x1234. Le32 joins two of these the same way.
  std::uint16_t Le16(std::size_t at) const {
    return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
  }
  std::uint32_t Le32(std::size_t at) const {
    return static_cast<std::uint32_t>(Le16(at) | (Le16(at + 2) << 16));
  }
  // Bytes as they are (addresses in network order).
  void Raw(std::size_t at, void* to, std::size_t size) const {
    auto* out = static_cast<std::uint8_t*>(to);
    for (std::size_t i = 0; i < size; ++i) out[i] = Byte(at + i);
  }
  // A text field of `size` bytes, kept zero-terminated.
  template <std::size_t N>
  void Text(std::size_t at, char (&to)[N], std::size_t size) const {
    // Clears the whole array first and copies at most N-1 bytes, so the last byte always stays 0
    // even when the field is as long as the array, and a shorter field keeps zeros after it.
    std::memset(to, 0, N);
    Raw(at, to, std::min(size, N - 1));
  }
};

CommandOutcome Ok() { return CommandOutcome{kStatusOk, {}}; }
CommandOutcome BadArgument() { return CommandOutcome{kStatusBadArgument, {}}; }

// Interface 255 is the device's first.
Interface* FindInterface(DeviceSettings& s, std::uint16_t number) {
  // Numbers 255 and 0 reach the same entry. Any other number at or past interface_count gives
  // nullptr, and the caller refuses the command.
  if (number == 255) number = 0;
  return number < s.interface_count ? &s.interfaces[number] : nullptr;
}

CommandOutcome ForInterface(DeviceSettings& s, std::uint16_t number,
                            const std::function<void(Interface&)>& apply) {
  Interface* iface = FindInterface(s, number);
  if (iface == nullptr) return BadArgument();
  apply(*iface);
  return Ok();
}

// Port 0 is every port the device stores, n is port n.
CommandOutcome ForPorts(DeviceSettings& s, const Request& q,
                        const std::function<bool(SerialPort&)>& apply) {
  // The port number is byte 4, and stored caps it at kStoredPorts. Example: with stored 4, byte 4
  // = 0 changes ports[0..3], byte 4 = 2 changes only ports[1], and byte 4 = 5 is refused.
  const int port = q.Byte(4);
  const int stored = std::min(s.port_count, kStoredPorts);
  if (port > stored) return BadArgument();
  const int first = port == 0 ? 0 : port - 1;
  const int last = port == 0 ? stored - 1 : port - 1;
  for (int i = first; i <= last; ++i) {
    // A false from apply stops the loop and refuses the command, but the ports already visited
    // keep their changes.
    if (!apply(s.ports[i])) return BadArgument();
  }
  return Ok();
}

// Unmasks 16 bytes at `at` with MD5(password, four).
std::string Unmask(const Request& q, std::size_t at, const std::string& password,
                   const std::uint8_t four[4]) {
  // The mask is the 16-byte MD5 of the login password followed by the four bytes, and each masked
  // byte is XORed with the mask byte at the same place.
  const std::vector<std::uint8_t> mask = Md5With(password, four);
  char clear[17] = {};
  for (std::size_t i = 0; i < 16; ++i) clear[i] = static_cast<char>(q.Byte(at + i) ^ mask[i]);
  // At most 15 bytes are kept, and the text ends at its first zero byte, so the result always fits
  // a 16-byte field with its terminator.
  return std::string(clear, strnlen(clear, 15));
}

// Commands 17 and 10: the masked text must match its digest.
CommandOutcome ChangeSecret(const Request& q, const std::string& password, char (&to)[16]) {
  // Layout: bytes 4-7 are the mask's four bytes (le), 8-23 the masked text, 24-27 the four bytes
  // (be) for the check, and 28-43 the MD5 of the clear text followed by be.
  std::uint8_t le[4];
  std::uint8_t be[4];
  q.Raw(4, le, 4);
  q.Raw(24, be, 4);
  const std::string text = Unmask(q, 8, password, le);
  std::uint8_t check[16];
  q.Raw(28, check, 16);
  // On a mismatch, such as a text masked with another password, the reply is kStatusRefused and
  // the target field is left as it was.
  if (Md5With(text, be) != std::vector<std::uint8_t>(check, check + 16)) {
    return CommandOutcome{kStatusRefused, {}};
  }
  // sizeof to is 16 because to is a reference to the array. Clearing first zeroes the old secret's
  // tail when the new one is shorter.
  std::memset(to, 0, sizeof to);
  std::memcpy(to, text.data(), text.size());
  return Ok();
}

CommandOutcome MailAccountRead(const DeviceSettings& s, const std::string& password,
                               std::uint32_t tick) {
  CommandOutcome outcome = Ok();
  // The 36-byte payload holds the tick little-endian in bytes 0-3, mail_user as stored in 4-19,
  // and in 20-35 mail_password XORed with MD5(login password, tick bytes). This is the masking
  // that command 0x60 takes in.
  outcome.payload.assign(36, 0);
  std::uint8_t t[4];
  for (int i = 0; i < 4; ++i) t[i] = static_cast<std::uint8_t>(tick >> (8 * i));
  std::memcpy(outcome.payload.data(), t, 4);
  std::memcpy(outcome.payload.data() + 4, s.mail_user, 16);
  const std::vector<std::uint8_t> mask = Md5With(password, t);
  for (std::size_t i = 0; i < 16; ++i) {
    outcome.payload[20 + i] = static_cast<std::uint8_t>(s.mail_password[i] ^ mask[i]);
  }
  return outcome;
}

// Bits first .. first + count - 1 of `bits` from the request's mask.
CommandOutcome Dio(const Request& q, std::uint8_t* bits) {
  // Byte 5 is the first channel, byte 6 the count and byte 7 the new bit values. Example: first 2
  // and count 3 give which = 0b00011100, so bits 2-4 take byte 7's bits 2-4 and the other bits of
  // *bits stay.
  const int first = q.Byte(5);
  const int count = q.Byte(6);
  if (first + count > kDioChannels) return BadArgument();
  std::uint8_t which = 0;
  for (int k = 0; k < count; ++k) which = static_cast<std::uint8_t>(which | (1 << (first + k)));
  *bits = static_cast<std::uint8_t>((*bits & ~which) | (q.Byte(7) & which));
  return Ok();
}

CommandOutcome SerialLine(DeviceSettings& s, const Request& q) {
  const std::size_t index = q.Byte(5);
  // The index is checked before any port is touched, so a bad index changes nothing. The table has
  // 17 entries, and index 12 names 9600.
  if (index >= std::size(kBaudTable)) return BadArgument();
  return ForPorts(s, q, [&](SerialPort& p) {
    p.baud = kBaudTable[index];
    p.line = q.Byte(6);
    p.flow = q.Byte(7);
    return true;
  });
}

CommandOutcome TcpClient(DeviceSettings& s, const Request& q) {
  return ForPorts(s, q, [&](SerialPort& p) {
    p.tcp_client.mode = q.Byte(5);
    // Four 40-byte texts sit at 8, 48, 88 and 128, then four 16-bit values at 168-175.
    for (std::size_t i = 0; i < 4; ++i) q.Text(8 + 40 * i, p.tcp_client.texts[i], 40);
    for (std::size_t i = 0; i < 4; ++i) p.tcp_client.values[i] = q.Le16(168 + 2 * i);
    return true;
  });
}

CommandOutcome Udp(DeviceSettings& s, const Request& q) {
  return ForPorts(s, q, [&](SerialPort& p) {
    for (std::size_t i = 0; i < 4; ++i) {
      // Each of the four ranges takes 12 bytes from byte 8: begin and end address in network
      // order, then a 32-bit little-endian port. The local port follows at 56.
      q.Raw(8 + 12 * i, &p.udp.ranges[i].begin_ip, 4);
      q.Raw(12 + 12 * i, &p.udp.ranges[i].end_ip, 4);
      p.udp.ranges[i].port = q.Le32(16 + 12 * i);
    }
    p.udp.local_port = q.Le16(56);
    return true;
  });
}

CommandOutcome IpFilter(DeviceSettings& s, const Request& q) {
  const int index = q.Byte(5);
  // The index is byte 5 and the mode is byte 4. The mode is stored for the whole filter each time
  // any entry is written.
  if (index >= kIpFilterEntries) return BadArgument();
  IpFilterEntry& entry = s.ip_filter[index];
  q.Raw(8, &entry.ip, 4);
  q.Raw(12, &entry.netmask, 4);
  entry.flags = q.Le32(16);
  s.ip_filter_mode = q.Byte(4);
  return Ok();
}

CommandOutcome DeviceWide(DeviceSettings& s, const Request& q, bool* known) {
  switch (q.Byte(0)) {
    case 0x09: s.ap_status = q.Byte(4); return Ok();
    case 0x10: q.Text(4, s.name, 40); return Ok();
    case 0x12: s.watchdog = q.Byte(4); return Ok();
    case 0x13: s.debug = q.Byte(4); return Ok();
    case 0x19: s.console = q.Byte(4); return Ok();
    case 0x1a:
      for (std::size_t i = 0; i < 8; ++i) s.time.fields[i] = q.Le16(4 + 2 * i);
      return Ok();
    case 0x1b: q.Text(4, s.time_server, 40); return Ok();
    case 0x1c: s.time_zone[0] = q.Le32(4); s.time_zone[1] = q.Le32(8); return Ok();
    case 0x28:
      // Kept in the order the query sends them.
      s.snmp.enabled = q.Byte(4);
      for (std::size_t i = 0; i < 4; ++i) q.Text(8 + 40 * i, s.snmp.texts[i], 40);
      return Ok();
    case 0x29:
      q.Text(4, s.mail.server, 40);
      s.mail.value = q.Le32(44);
      q.Raw(48, s.mail.blocks, sizeof s.mail.blocks);
      return Ok();
    case 0x52:
      for (std::size_t i = 0; i < 3; ++i) s.alert[i] = q.Le16(4 + 2 * i);
      return Ok();
    case 0x54: return Ok();  // the session server empties the event log it keeps
    case 0x62: return Dio(q, &s.dio_modes);
    case 0x63: return Dio(q, &s.dio_states);
    default: *known = false; return BadArgument();
  }
}

CommandOutcome Network(DeviceSettings& s, const Request& q, bool* known) {
  switch (q.Byte(0)) {
    // Byte 0 picks the field: 0x21 the address, 0x22 the netmask, 0x23 the gateway. Here the
    // interface number is at byte 8, while 0x24-0x27 read it at byte 4.
    case 0x21: case 0x22: case 0x23: {
      const std::uint8_t command = q.Byte(0);
      return ForInterface(s, q.Le16(8), [&](Interface& i) {
        q.Raw(4, command == 0x21 ? &i.ip : command == 0x22 ? &i.netmask : &i.gateway, 4);
      });
    }
    case 0x24: return ForInterface(s, q.Le16(4), [&](Interface& i) { i.ip_config = q.Byte(6); });
    case 0x25:
      return ForInterface(s, q.Le16(4), [&](Interface& i) {
        q.Text(8, i.location_target, 40);
        i.location_port = q.Le16(48);
        i.location_period = q.Le16(50);
      });
    case 0x27:
      return ForInterface(s, q.Le16(4), [&](Interface& i) {
        q.Raw(8, &i.dns1, 4);
        q.Raw(12, &i.dns2, 4);
      });
    case 0x51: return IpFilter(s, q);
    default: *known = false; return BadArgument();
  }
}

CommandOutcome Ports(DeviceSettings& s, const Request& q, bool* known) {
  // Wraps the void setters so that they never stop ForPorts early.
  auto each = [&](const std::function<void(SerialPort&)>& apply) {
    return ForPorts(s, q, [&](SerialPort& p) { apply(p); return true; });
  };
  switch (q.Byte(0)) {
    case 0x31: return SerialLine(s, q);
    case 0x32: return each([&](SerialPort& p) { p.fifo = q.Byte(5); });
    case 0x34: return each([&](SerialPort& p) { p.interface = q.Byte(5); });
    case 0x37: return each([&](SerialPort& p) { q.Text(8, p.name, 16); });
    case 0x41: return each([&](SerialPort& p) { p.op_mode = static_cast<std::int8_t>(q.Byte(5)); });
    case 0x42:
      return each([&](SerialPort& p) {
        q.Raw(5, p.packing.bytes, 3);
        p.packing.value = q.Le32(8);
      });
    case 0x44: return each([&](SerialPort& p) { p.inactivity_time = q.Le32(8); });
    case 0x45: return each([&](SerialPort& p) { p.tcp_alive_time = q.Le32(8); });
    case 0x46: return each([&](SerialPort& p) { p.driver_mode = q.Byte(5); });
    case 0x47:
      return each([&](SerialPort& p) {
        p.tcp_server.command_port = q.Le16(8);
        p.tcp_server.local_port = q.Le16(10);
        p.tcp_server.max_connections = q.Byte(12);
      });
    case 0x48: return TcpClient(s, q);
    case 0x49: return Udp(s, q);
    case 0x53:
      return each([&](SerialPort& p) {
        // Three bytes from byte 8 make a 24-bit value, low byte first, so the top byte of alert is
        // always 0.
        p.alert = static_cast<std::uint32_t>(q.Byte(8) | (q.Byte(9) << 8) | (q.Byte(10) << 16));
      });
    default: *known = false; return BadArgument();
  }
}

}  // namespace

// The input is the text's bytes without a terminator, then the four bytes. EVP_Digest fills the
// 16-byte vector, which is MD5's size.
std::vector<std::uint8_t> Md5With(const std::string& text, const std::uint8_t four[4]) {
  std::vector<std::uint8_t> input(text.begin(), text.end());
  input.insert(input.end(), four, four + 4);
  std::vector<std::uint8_t> digest(16, 0);
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

CommandOutcome ApplySetting(DeviceSettings& settings, const std::uint8_t* request,
                            std::size_t length, const std::string& login_password,
                            std::uint32_t tick) {
  const Request q{request, length};
  switch (q.Byte(0)) {
    // These keys are matched before the groups because DeviceWide, Network and Ports each treat
    // any key they do not list as not theirs.
    case 0x0a: return ChangeSecret(q, login_password, settings.private_key);
    case 0x11: {
      CommandOutcome outcome = ChangeSecret(q, login_password, settings.password);
      if (outcome.status == kStatusOk) {
        // Bit 0 of kernel.flags follows whether a password is set: an empty new password clears it
        // and a non-empty one sets it, while other bits keep their values. Nothing changes when
        // the check fails.
        settings.kernel.flags = static_cast<std::uint16_t>(
            (settings.kernel.flags & ~1u) | (settings.password[0] != 0 ? 1u : 0u));
      }
      return outcome;
    }
    case 0x60: {
      std::uint8_t t[4];
      // Bytes 4-7 are the mask's four bytes, 8-23 the user name in clear and 24-39 the masked
      // password. Unlike 0x0a and 0x11, this command has no digest check.
      q.Raw(4, t, 4);
      q.Text(8, settings.mail_user, 16);
      const std::string clear = Unmask(q, 24, login_password, t);
      std::memset(settings.mail_password, 0, sizeof settings.mail_password);
      std::memcpy(settings.mail_password, clear.data(), clear.size());
      return Ok();
    }
    case 0x61: return MailAccountRead(settings, login_password, tick);
    default: break;
  }
  // known is set true before each group, and a group sets it false only in its default case. The
  // last group's refusal is returned as it is, so a key that no group lists gets
  // kStatusBadArgument.
  bool known = true;
  CommandOutcome outcome = DeviceWide(settings, q, &known);
  if (known) return outcome;
  known = true;
  outcome = Network(settings, q, &known);
  if (known) return outcome;
  known = true;
  return Ports(settings, q, &known);
}

}  // namespace devsim::model
