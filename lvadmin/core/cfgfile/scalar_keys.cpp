/*
 * Defines the tables of single-value keys that ImportKeys reads. Each entry names its section and
 * key by string-table number, may add a digit to the key name, and gives its form, group tag,
 * record field and text limit. Member, TimeWord and Recipient work out each field's byte offset
 * and size from the offsets in record_fields.h, and the three accessors return the tables as
 * spans.
 */
#include "lvadmin/core/cfgfile/scalar_keys.h"

#include "lvadmin/core/cfgfile/cfg_names.h"

namespace lv::core::cfg {

namespace {

// A field at a raw offset, for fields inside the byte blocks that the record holds as untyped
// arrays.
constexpr FieldAt Member(std::size_t offset, std::size_t size) { return {offset, size}; }
// Word i of the eight 16-bit time words: TimeWord(3) is 2 bytes at kDeviceTime + 6.
constexpr FieldAt TimeWord(int word) { return {kDeviceTime + 2 * static_cast<std::size_t>(word), 2}; }
// The recipients follow the 40-byte server, the 4-byte auth word and the 64-byte sender (40 + 4 +
// 64 = 108), so Recipient(2) is 64 bytes at kMail + 236.
constexpr FieldAt Recipient(int i) { return {kMail + 108 + 64 * static_cast<std::size_t>(i), 64}; }

// Takes offset and size from the record declaration, so the field follows any change to the
// member's type.
#define LV_MEMBER(name) Member(offsetof(DeviceSettings, name), sizeof(DeviceSettings::name))

// Each max_chars is one less than its field size (39 for 40 bytes, 63 for 64, 15 for 16), so
// ReadCharsIfPresent always leaves a terminating zero.
const ScalarKey kSettingsKeys[] = {
    {kSecBasicSettings, 721, 0, Form::kText, kTagName, LV_MEMBER(server_name), 39},
    {kSecBasicSettings, 722, 0, Form::kDecimal, kTagTime, LV_MEMBER(tz_offset_s), 0},
    {kSecBasicSettings, 723, 0, Form::kDecimal, kTagTime, LV_MEMBER(tz_index), 0},
    {kSecBasicSettings, 724, 0, Form::kDecimal, kTagTime, TimeWord(0), 0},  // year - 1900
    {kSecBasicSettings, 725, 0, Form::kDecimal, kTagTime, TimeWord(1), 0},  // month from 0
    {kSecBasicSettings, 726, 0, Form::kDecimal, kTagTime, TimeWord(3), 0},  // day
    {kSecBasicSettings, 727, 0, Form::kDecimal, kTagTime, TimeWord(4), 0},
    {kSecBasicSettings, 728, 0, Form::kDecimal, kTagTime, TimeWord(5), 0},
    {kSecBasicSettings, 729, 0, Form::kDecimal, kTagTime, TimeWord(6), 0},
    {kSecBasicSettings, 730, 0, Form::kDecimal, kTagTime, TimeWord(7), 0},
    {kSecBasicSettings, 731, 0, Form::kText, kTagTime, LV_MEMBER(time_server), 39},
    {kSecBasicSettings, 732, 0, Form::kDecimal, kTagConsole, LV_MEMBER(console), 0},
    {kSecNetwork, 733, 0, Form::kAddress, kTagIp, Member(kReachIp, 4), 0},
    {kSecNetwork, 734, 0, Form::kAddress, kTagNetwork, LV_MEMBER(netmask), 0},
    {kSecNetwork, 735, 0, Form::kAddress, kTagNetwork, LV_MEMBER(gateway), 0},
    {kSecNetwork, 736, 0, Form::kDecimal, kTagNetwork, LV_MEMBER(ip_config), 0},
    {kSecNetwork, 737, 0, Form::kAddress, kTagNetwork, LV_MEMBER(dns1), 0},
    {kSecNetwork, 738, 0, Form::kAddress, kTagNetwork, LV_MEMBER(dns2), 0},
    {kSecSnmp, 739, 0, Form::kDecimal, kTagSnmp, Member(kSnmp, 1), 0},
    {kSecSnmp, 740, 0, Form::kText, kTagSnmp, Member(kSnmp + 4, 40), 39},     // community
    {kSecSnmp, 742, 0, Form::kText, kTagSnmp, Member(kSnmp + 84, 40), 39},    // location
    {kSecSnmp, 741, 0, Form::kText, kTagSnmp, Member(kSnmp + 44, 40), 39},    // contact
    {kSecSnmp, 743, 0, Form::kText, kTagTrapServer, Member(kSnmp + 124, 40), 39},
    {kSecMail, 744, 0, Form::kText, kTagMail, Member(kMail, 40), 39},
    {kSecMail, 745, 0, Form::kUnsigned, kTagMailAuth, Member(kMail + 40, 4), 0},
    {kSecMail, 746, 0, Form::kText, kTagMailAuth, LV_MEMBER(mail_user), 15},
    {kSecMail, 756, 0, Form::kText, kTagMailAuth, LV_MEMBER(mail_password), 15},
    {kSecMail, 747, 0, Form::kText, kTagMail, Member(kMail + 44, 64), 63},
    {kSecMail, 748, '1', Form::kText, kTagMail, Recipient(0), 63},
    {kSecMail, 748, '2', Form::kText, kTagMail, Recipient(1), 63},
    {kSecMail, 748, '3', Form::kText, kTagMail, Recipient(2), 63},
    {kSecMail, 748, '4', Form::kText, kTagMail, Recipient(3), 63},
};

// Two 16-bit masks at offsets 2 and 4 of the alert block, read as 0x hex; their values must lie in
// -32768..65535.
const ScalarKey kAlertKeys[] = {
    {kSecAutoWarning, 751, 0, Form::kHex, kTagAlerts, Member(kAlert + 2, 2), 0},
    {kSecAutoWarning, 743, 0, Form::kHex, kTagAlerts, Member(kAlert + 4, 2), 0},
};

// The report's port and period are 16-bit words that follow the 40-byte server name.
const ScalarKey kReportAndPasswordKeys[] = {
    {kSecIpReport, 753, 0, Form::kText, kTagIpReport, Member(kIpLocation, 40), 39},
    {kSecIpReport, 754, 0, Form::kDecimal, kTagIpReport, Member(kIpLocation + 40, 2), 0},
    {kSecIpReport, 755, 0, Form::kDecimal, kTagIpReport, Member(kIpLocation + 42, 2), 0},
    {kSecPassword, 756, 0, Form::kText, kTagPassword, LV_MEMBER(password), 15},
};

#undef LV_MEMBER

}  // namespace

std::string KeyName(const ScalarKey& key) {
  std::string name(Name(key.key));
  // A non-zero digit is appended as one character, so the four recipient entries share string 748
  // and become that name followed by '1' to '4'.
  if (key.key_digit != 0) name += key.key_digit;
  return name;
}

// Each array converts to a span of its full length, so adding an entry needs no count to be
// changed.
std::span<const ScalarKey> SettingsKeys() { return kSettingsKeys; }
std::span<const ScalarKey> AlertKeys() { return kAlertKeys; }
std::span<const ScalarKey> ReportAndPasswordKeys() { return kReportAndPasswordKeys; }

}  // namespace lv::core::cfg
