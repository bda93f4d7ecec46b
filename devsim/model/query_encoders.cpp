/*
 * Turns a query request into a reply byte vector built from one device's DeviceSettings.
 * EncodeQuery reads the request's first byte as a key and hands it to one encoder; each encoder
 * sizes a zero-filled Writer, places fields at absolute offsets from 20 on and takes the bytes, so
 * the first 20 bytes always stay zero. Query reads the request so that missing bytes count as 0.
 * The serial-port and IP-filter tables share Table, which picks one entry or all of them.
 * std::nullopt means there is no reply: an unknown key, an interface that isn't there, or a table
 * number past the table's end.
 */
#include "devsim/model/query_encoders.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace devsim::model {

namespace {

using Reply = std::vector<std::uint8_t>;
using Encoded = std::optional<Reply>;

// Builds a reply at absolute offsets (the payload starts at 20).
class Writer {
 public:
  // Zero-fill means every byte an encoder skips reads 0, including reserved gaps such as the last
  // byte of each 16-byte connection row.
  explicit Writer(std::size_t size) : bytes_(size, 0) {}
  // at() throws std::out_of_range past the size given to the constructor, so an encoder's size
  // must cover every field it writes; only Raw grows the buffer.
  void Byte(std::size_t at, std::uint8_t value) { bytes_.at(at) = value; }
  // Low byte first: 0x1234 at 20 puts 0x34 at 20 and 0x12 at 21.
  void Le16(std::size_t at, std::uint16_t value) {
    Byte(at, static_cast<std::uint8_t>(value));
    Byte(at + 1, static_cast<std::uint8_t>(value >> 8));
  }
  // High byte first; used only for the table counts at offset 20.
  void Be16(std::size_t at, std::uint16_t value) {
    Byte(at, static_cast<std::uint8_t>(value >> 8));
    Byte(at + 1, static_cast<std::uint8_t>(value));
  }
  // Low half first, so 0x01020300 goes out as 00 03 02 01.
  void Le32(std::size_t at, std::uint32_t value) {
    Le16(at, static_cast<std::uint16_t>(value));
    Le16(at + 2, static_cast<std::uint16_t>(value >> 16));
  }
  // Bytes as they are: texts, and addresses in network order.
  void Raw(std::size_t at, const void* data, std::size_t size) {
    // Unlike Byte, a copy past the end grows the reply rather than throwing.
    if (at + size > bytes_.size()) bytes_.resize(at + size);
    std::memcpy(bytes_.data() + at, data, size);
  }
  std::size_t Size() const { return bytes_.size(); }
  // Moves the buffer out and leaves the Writer empty, so it is the last call on it.
  Reply Take() { return std::move(bytes_); }

 private:
  Reply bytes_;
};

// The request as a handler sees it: payload bytes past the end read 0.
struct Query {
  const std::uint8_t* data;
  std::size_t length;
  // A short request acts as if its missing fields were 0; for example, an absent table number asks
  // for every entry.
  std::uint8_t Byte(std::size_t at) const { return at < length ? data[at] : 0; }
  std::uint16_t Le16(std::size_t at) const {
    return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
  }
  std::uint16_t Be16(std::size_t at) const {
    return static_cast<std::uint16_t>((Byte(at) << 8) | Byte(at + 1));
  }
};

// A bare 20-byte reply with no payload.
Reply Header(std::size_t size) { return Reply(size, 0); }

Encoded Value16(std::uint16_t value) {
  Writer w(22);
  w.Le16(20, value);
  return w.Take();
}

// Copies all 40 bytes, so the zero padding after the text goes out as well.
Encoded Text(const char (&text)[kTextSize]) {
  Writer w(60);
  w.Raw(20, text, kTextSize);
  return w.Take();
}

// --- device-wide ---------------------------------------------------------

Encoded ApInfoReply(const DeviceSettings& s) {
  Writer w(76);
  w.Raw(20, s.ap_info.name, kTextSize);
  w.Le32(60, s.ap_info.a);
  w.Le16(64, s.ap_info.b);
  w.Raw(66, s.ap_info.c, 4);
  w.Le32(72, s.ap_info.d);
  return w.Take();
}

Encoded KernelReply(const DeviceSettings& s) {
  Writer w(36);
  w.Le32(20, s.kernel.version);
  w.Le32(24, s.kernel.build);
  w.Le32(28, s.kernel.date);
  w.Le16(32, s.kernel.flags);
  w.Le16(34, s.kernel.netstat_form);
  return w.Take();
}

Encoded TimeReply(const DeviceSettings& s) {
  Writer w(36);
  for (std::size_t i = 0; i < 8; ++i) w.Le16(20 + 2 * i, s.time.fields[i]);
  return w.Take();
}

Encoded TimeZoneReply(const DeviceSettings& s) {
  Writer w(28);
  w.Le32(20, s.time_zone[0]);
  w.Le32(24, s.time_zone[1]);
  return w.Take();
}

Encoded SnmpReply(const DeviceSettings& s) {
  Writer w(184);
  w.Byte(20, s.snmp.enabled);
  // The four texts sit at 24, 64, 104 and 144 and end at 184; bytes 21 to 23 stay zero.
  for (std::size_t i = 0; i < 4; ++i) w.Raw(24 + i * kTextSize, s.snmp.texts[i], kTextSize);
  return w.Take();
}

Encoded MailReply(const DeviceSettings& s) {
  Writer w(384);
  w.Raw(20, s.mail.server, kTextSize);
  w.Le32(60, s.mail.value);
  // 5 × 64 = 320 bytes, from 64 up to the end at 384.
  w.Raw(64, s.mail.blocks, sizeof s.mail.blocks);
  return w.Take();
}

Encoded AlertReply(const DeviceSettings& s) {
  Writer w(28);
  for (std::size_t i = 0; i < 3; ++i) w.Le16(20 + 2 * i, s.alert[i]);
  return w.Take();
}

// --- connection and interface tables ---------------------------------------

void PutConnection(Writer* w, std::size_t at, const Connection& c) {
  w->Raw(at, &c.local_ip, 4);
  w->Raw(at + 4, &c.remote_ip, 4);
  w->Le16(at + 8, c.local_port);
  w->Le16(at + 10, c.remote_port);
  w->Byte(at + 12, c.protocol);
  w->Byte(at + 13, c.state);
  w->Byte(at + 14, c.serial_port);
}

// Count (big-endian) at 20, then `count` connections from `first` at 24.
Writer ConnectionPage(const DeviceSettings& s, int first, int count) {
  Writer w(24 + static_cast<std::size_t>(count) * 16);
  w.Be16(20, static_cast<std::uint16_t>(count));
  for (int i = 0; i < count; ++i) {
    // The caller must keep first + count within connection_count; nothing here checks the index.
    PutConnection(&w, 24 + static_cast<std::size_t>(i) * 16, s.connections[first + i]);
  }
  return w;
}

Encoded NetstatReply(const DeviceSettings& s, const Query& q) {
  // The requested count is big-endian at 20 and is capped by the table, so a request too short to
  // hold it gets a 24-byte reply with count 0.
  int count = std::min<int>(q.Be16(20), s.connection_count);
  return ConnectionPage(s, 0, count).Take();
}

// Pages count from 1; a request for page 0 asks for the first. The reply's
// page value is the page sent, or 0 when no entry follows it.
Encoded NetstatPageReply(const DeviceSettings& s, const Query& q) {
  // The page number is little-endian at 22, while the count at 20 is big-endian.
  int page = std::max<int>(1, q.Le16(22));
  int size = std::max(1, s.netstat_page_size);
  // With 70 connections and size 64: page 1 gives first 0 and page 2 gives first 64; page 3 gives
  // first 70 and so count 0.
  int first = std::min(s.connection_count, (page - 1) * size);
  // first never exceeds connection_count, so count is never negative; the request's count, the
  // page size and the entries left all cap it.
  int count = std::min({static_cast<int>(q.Be16(20)), size, s.connection_count - first});
  Writer w = ConnectionPage(s, first, count);
  // Page 1 of 70: 0 + 64 < 70, so more is true and 1 goes back. Page 2: 128 < 70 is false, so 0
  // goes back.
  bool more = first + size < s.connection_count;
  // Byte 22 is overwritten after ConnectionPage has left it zero.
  w.Le16(22, static_cast<std::uint16_t>(more ? page : 0));
  return w.Take();
}

Encoded InterfaceTableReply(const DeviceSettings& s, const Query& q) {
  // Each 16-byte row holds its position, type, address, netmask and gateway; the position is i,
  // never 255.
  int count = std::min<int>(q.Be16(20), s.interface_count);
  Writer w(24 + static_cast<std::size_t>(count) * 16);
  w.Be16(20, static_cast<std::uint16_t>(count));
  for (int i = 0; i < count; ++i) {
    const Interface& iface = s.interfaces[i];
    std::size_t at = 24 + static_cast<std::size_t>(i) * 16;
    w.Le16(at, static_cast<std::uint16_t>(i));
    w.Le16(at + 2, iface.type);
    w.Raw(at + 4, &iface.ip, 4);
    w.Raw(at + 8, &iface.netmask, 4);
    w.Raw(at + 12, &iface.gateway, 4);
  }
  return w.Take();
}

// --- per interface -----------------------------------------------------------

// Interface 255 is the device's first.
const Interface* FindInterface(const DeviceSettings& s, const Query& q) {
  // Any number other than 255 that is at or past interface_count yields nullptr; the field is
  // unsigned, so it is never negative.
  int number = q.Le16(20);
  if (number == 255) number = 0;
  return number < s.interface_count ? &s.interfaces[number] : nullptr;
}

Encoded InterfaceReply(const DeviceSettings& s, const Query& q, std::uint8_t key) {
  const Interface* iface = FindInterface(s, q);
  // For example, interface 1 on the default one-interface device gets no reply.
  if (iface == nullptr) return std::nullopt;
  switch (key) {
    case 0x21: case 0x22: case 0x23: {
      Writer w(24);
      const std::uint32_t* value = key == 0x21 ? &iface->ip
                                   : key == 0x22 ? &iface->netmask : &iface->gateway;
      w.Raw(20, value, 4);
      return w.Take();
    }
    case 0x24: {
      Writer w(21);
      w.Byte(20, iface->ip_config);
      return w.Take();
    }
    case 0x25: {
      Writer w(64);
      w.Raw(20, iface->location_target, kTextSize);
      w.Le16(60, iface->location_port);
      w.Le16(62, iface->location_period);
      return w.Take();
    }
    // EncodeQuery routes only 0x21 to 0x25 and 0x27 here, so this branch handles just 0x27.
    default: {  // 0x27
      Writer w(28);
      w.Raw(20, &iface->dns1, 4);
      w.Raw(24, &iface->dns2, 4);
      return w.Take();
    }
  }
}

// --- port tables -----------------------------------------------------------

using PutEntry = std::function<void(Writer*, std::size_t at, int index)>;

// Byte 20 echoes the request's number, byte 21 counts the entries, the
// entries start at 24. Number 0 asks for every entry, n for entry n - 1.
Encoded Table(int requested, int available, std::size_t entry_size, const PutEntry& put) {
  // With available 1: request 0 gives one entry and byte 20 = 0, request 1 gives entry 0, and
  // request 2 gets no reply.
  if (requested > available) return std::nullopt;
  int first = requested == 0 ? 0 : requested - 1;
  int count = requested == 0 ? available : 1;
  Writer w(24 + static_cast<std::size_t>(count) * entry_size);
  w.Byte(20, static_cast<std::uint8_t>(requested));
  // The count fits a byte because port_count stays within kMaxReportedPorts (255) and the IP
  // filter has 16 entries.
  w.Byte(21, static_cast<std::uint8_t>(count));
  for (int i = 0; i < count; ++i) put(&w, 24 + static_cast<std::size_t>(i) * entry_size, first + i);
  return w.Take();
}

// Slot sizes can exceed what PutPort writes, leaving zero padding: 0x48 writes 169 of 172 bytes
// and 0x49 writes 50 of 52.
std::size_t PortEntrySize(std::uint8_t key) {
  switch (key) {
    case 0x31: case 0x42: case 0x47: return 8;
    case 0x36: case 0x37: return 16;
    case 0x44: case 0x45: case 0x53: return 4;
    case 0x48: return 172;
    case 0x49: return 52;
    default: return 1;
  }
}

void PutPort(std::uint8_t key, const SerialPort& p, Writer* w, std::size_t at) {
  switch (key) {
    case 0x31: w->Le32(at, p.baud); w->Byte(at + 4, p.line); w->Byte(at + 5, p.flow); break;
    case 0x32: w->Byte(at, p.fifo); break;
    case 0x34: w->Byte(at, p.interface); break;
    case 0x35: w->Byte(at, p.line_status); break;
    case 0x36: for (std::size_t i = 0; i < 4; ++i) w->Le32(at + 4 * i, p.counters[i]); break;
    // 15 name bytes go into a 16-byte slot, so the slot's last byte is always 0.
    case 0x37: w->Raw(at, p.name, 15); break;
    case 0x41: w->Byte(at, static_cast<std::uint8_t>(p.op_mode)); break;
    case 0x42: w->Raw(at, p.packing.bytes, 3); w->Le32(at + 4, p.packing.value); break;
    case 0x44: w->Le32(at, p.inactivity_time); break;
    case 0x45: w->Le32(at, p.tcp_alive_time); break;
    case 0x46: w->Byte(at, p.driver_mode); break;
    case 0x47:
      w->Le16(at, p.tcp_server.command_port);
      w->Le16(at + 2, p.tcp_server.local_port);
      w->Byte(at + 4, p.tcp_server.max_connections);
      break;
    case 0x48:
      w->Raw(at, p.tcp_client.texts, sizeof p.tcp_client.texts);
      for (std::size_t i = 0; i < 4; ++i) w->Le16(at + 160 + 2 * i, p.tcp_client.values[i]);
      w->Byte(at + 168, p.tcp_client.mode);
      break;
    case 0x49:
      for (std::size_t i = 0; i < 4; ++i) {
        const UdpRange& range = p.udp.ranges[i];
        w->Raw(at + 12 * i, &range.begin_ip, 4);
        w->Raw(at + 12 * i + 4, &range.end_ip, 4);
        w->Le32(at + 12 * i + 8, range.port);
      }
      w->Le16(at + 48, p.udp.local_port);
      break;
    default: w->Le32(at, p.alert); break;  // 0x53
  }
}

Encoded PortReply(const DeviceSettings& s, const Query& q, std::uint8_t key) {
  // The port alerts always come for every port; the request's 32-bit port
  // is 0.
  int requested = key == 0x53 ? 0 : q.Byte(20);
  // The TCP client record is given only per port; request 0 for it gets no reply.
  if (key == 0x48 && requested == 0) return std::nullopt;
  return Table(requested, s.port_count, PortEntrySize(key),
               [&](Writer* w, std::size_t at, int index) { PutPort(key, s.Port(index), w, at); });
}

Encoded IpFilterReply(const DeviceSettings& s, const Query& q) {
  // All 16 entries are always available, so number 0 yields 24 + 16 × 12 = 216 bytes.
  Encoded reply = Table(q.Byte(20), kIpFilterEntries, 12, [&](Writer* w, std::size_t at, int i) {
    w->Raw(at, &s.ip_filter[i].ip, 4);
    w->Raw(at + 4, &s.ip_filter[i].netmask, 4);
    w->Le32(at + 8, s.ip_filter[i].flags);
  });
  // The mode goes into byte 22, which Table leaves zero, and only when there is a reply.
  if (reply) (*reply)[22] = s.ip_filter_mode;
  return reply;
}

// Bytes 20-22 echo the request (several, first, count); 23 is the mask.
Encoded DioReply(const Query& q, std::uint8_t mask) {
  Writer w(24);
  for (std::size_t at = 20; at < 23; ++at) w.Byte(at, q.Byte(at));
  // One bit per channel, bits 0 to 3; the defaults 0x03 mark channels 0 and 1.
  w.Byte(23, static_cast<std::uint8_t>(mask & 0x0f));
  return w.Take();
}

// These keys must match the cases of PortEntrySize and PutPort, whose defaults treat any key they
// don't list as the 0x53 alert.
bool IsPortKey(std::uint8_t key) {
  switch (key) {
    case 0x31: case 0x32: case 0x34: case 0x35: case 0x36: case 0x37: case 0x41: case 0x42:
    case 0x44: case 0x45: case 0x46: case 0x47: case 0x48: case 0x49: case 0x53:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Lists the same keys as EncodeQuery's switch together with the port keys; a key here can still
// get no reply when its request is refused.
bool IsQueryKey(std::uint8_t key) {
  if (IsPortKey(key)) return true;
  switch (key) {
    case 0x02: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16:
    case 0x17: case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x21:
    case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27: case 0x28: case 0x29:
    case 0x51: case 0x52: case 0x62: case 0x63:
      return true;
    default:
      return false;
  }
}

Encoded EncodeQuery(const DeviceSettings& s, const std::uint8_t* request, std::size_t length) {
  const Query q{request, length};
  // An empty request reads key 0, which matches no case and gets no reply.
  const std::uint8_t key = q.Byte(0);
  if (IsPortKey(key)) return PortReply(s, q, key);
  switch (key) {
    case 0x02: return Header(20);  // the device blinks its locate light
    case 0x10: return Text(s.name);
    // The 48 bytes of file-system information fill 20 to 68.
    case 0x11: { Writer w(68); w.Raw(20, s.fs_info, 48); return w.Take(); }
    case 0x12: return Value16(s.watchdog);
    case 0x13: return Value16(s.debug);
    case 0x14: return NetstatReply(s, q);
    case 0x15: return ApInfoReply(s);
    case 0x16: return KernelReply(s);
    case 0x17: return Value16(s.ap_status);
    case 0x18: return Value16(s.environment_mode);
    case 0x19: return Value16(s.console);
    case 0x1a: return TimeReply(s);
    case 0x1b: return Text(s.time_server);
    case 0x1c: return TimeZoneReply(s);
    case 0x1d: return NetstatPageReply(s, q);
    case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x27:
      return InterfaceReply(s, q, key);
    case 0x26: return InterfaceTableReply(s, q);
    case 0x28: return SnmpReply(s);
    case 0x29: return MailReply(s);
    case 0x51: return IpFilterReply(s, q);
    case 0x52: return AlertReply(s);
    case 0x62: return DioReply(q, s.dio_modes);
    case 0x63: return DioReply(q, s.dio_states);
    default: return std::nullopt;
  }
}

}  // namespace devsim::model
