/*
 * Tests the registry calls over text hive files kept under the store root, one .reg file per root
 * key, while HARDWARE under HKEY_LOCAL_MACHINE is kept in the run directory. Each test gets a
 * fresh lvtest::ScopedStore, and several copy a hive's text into a second store so that values are
 * read back from the file alone. The checks cover names matched without case that keep their first
 * spelling, and byte-exact values of every type. They also cover enumeration order, buffer sizes,
 * deletes, corrupt hives set aside as .bad files, refused names with line breaks, and file
 * permissions.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/store_paths.h"
#include "platform/store/transaction.h"
#include "tests/support/temp_store.h"

namespace {

// Reads a whole file in binary mode so that CR LF pairs come back unchanged.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Creates the parent folders first, so a hive can be written into a store that has no registry
// folder yet.
void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The path of a root key's hive file under the store root, for example
// .../registry/HKEY_CURRENT_USER.reg.
std::string HivePath(const char* name) { return lv::os::StoreRoot() + "/registry/" + name + ".reg"; }

class RegistryTest : public ::testing::Test {
 protected:
  lvtest::ScopedStore store_;

  // Creates or opens a key with full access, and fails the test if the call does not succeed.
  HKEY Create(HKEY root, const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  // Asks first for the size with a null buffer, then reads exactly that many bytes, so the vector
  // holds the stored value's full length.
  std::vector<BYTE> Query(HKEY key, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
    return data;
  }
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirCase) {
  HKEY key = Create(HKEY_CURRENT_USER, "SoftWare\\TESK\\Lorvane Administrator");
  DWORD value = 4002;
  ASSERT_EQ(RegSetValueExA(key, "IpReportPort", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\tesk\\LORVANE ADMINISTRATOR", 0, KEY_READ, &again),
            ERROR_SUCCESS);
  // 4002 is 0x0FA2, stored little-endian as a2 0f 00 00, and the lookup in lower case still finds
  // it.
  EXPECT_EQ(Query(again, "ipreportport"), (std::vector<BYTE>{0xa2, 0x0f, 0, 0}));

  value = 5000;  // a write under another case replaces the value, which keeps its first name
  ASSERT_EQ(RegSetValueExA(again, "IPREPORTPORT", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
  char name[64];
  DWORD name_size = sizeof name;
  // Enumeration still gives the first spelling IpReportPort. 5000 (0x1388) reads back as 88 13 00
  // 00, and only one value exists.
  ASSERT_EQ(RegEnumValueA(again, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "IpReportPort");
  EXPECT_EQ(Query(again, "IpReportPort"), (std::vector<BYTE>{0x88, 0x13, 0, 0}));
  DWORD count = 0;
  RegQueryInfoKeyA(again, nullptr, nullptr, &count, nullptr, nullptr);
  EXPECT_EQ(count, 1u);
  // The hive file keeps the key path in the case used when the key was created.
  EXPECT_NE(ReadFile(HivePath("HKEY_CURRENT_USER")).find("[HKEY_CURRENT_USER\\SoftWare\\TESK\\Lorvane Administrator]"),
            std::string::npos);
  RegCloseKey(again);
}

struct TypeCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(RegistryTest, EveryValueTypeRoundTripsByteForByteThroughTheFile) {
  // The cases include a string without a NUL and one of length zero, a one-byte DWORD, all 256
  // byte values, an unlisted type number, and the empty value name. Each must come back with its
  // bytes and type unchanged.
  std::vector<BYTE> all_bytes(256);
  for (int i = 0; i < 256; ++i) all_bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(i);
  const std::vector<TypeCase> cases = {
      {"text", REG_SZ, {'C', 'O', 'M', '5', 0}},
      {"quotes", REG_SZ, {'a', '"', '\\', 'b', 0}},
      {"empty string", REG_SZ, {0}},
      {"no nul", REG_SZ, {'a', 'b'}},
      {"zero length string", REG_SZ, {}},
      {"line break", REG_SZ, {'a', '\r', '\n', 'b', 0}},
      {"latin-1", REG_SZ, {0xe9, 0xfc, 0}},
      {"dword", REG_DWORD, {0x05, 0x00, 0x00, 0x0a}},
      {"short dword", REG_DWORD, {0x01}},
      {"binary empty", REG_BINARY, {}},
      {"binary 16", REG_BINARY, {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"binary all bytes", REG_BINARY, all_bytes},
      {"multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
      {"odd type", 0x1234, {9, 8, 7}},
      {"", REG_SZ, {'d', 'e', 'f', 0}},
  };
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\lvdrv\\Parameters");
  for (const auto& c : cases) {
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  }
  RegCloseKey(key);

  // A second store reading the same files must see the same bytes: copy the
  // hive into a fresh store so nothing comes from this process's memory.
  std::string hive = ReadFile(HivePath("HKEY_LOCAL_MACHINE"));
  // A second ScopedStore receives the hive text, so the reads below come from the file only.
  lvtest::ScopedStore fresh;
  WriteFile(HivePath("HKEY_LOCAL_MACHINE"), hive);
  HKEY reread = nullptr;
  // The open spells every part of the path in another case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "system\\currentcontrolset\\services\\LVDRV\\parameters", 0,
                          KEY_READ, &reread),
            ERROR_SUCCESS);
  for (const auto& c : cases) {
    DWORD type = 0;
    // Bytes and type must both match. Query fails the test if a value is missing.
    EXPECT_EQ(Query(reread, c.name, &type), c.data) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  RegCloseKey(reread);
}

TEST_F(RegistryTest, FixtureHiveLoadsAndSavesUnchanged) {
  // LV_FIXTURE_DIR names a folder of sample hives. Its HKEY_CURRENT_USER.reg becomes the store's
  // hive before any call reads it.
  const std::string fixture = ReadFile(LV_FIXTURE_DIR "/HKEY_CURRENT_USER.reg");
  ASSERT_FALSE(fixture.empty());
  WriteFile(HivePath("HKEY_CURRENT_USER"), fixture);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SoftWare\\TESK\\Lorvane Administrator", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Port"), (std::vector<BYTE>{0xa2, 0x0f, 0, 0}));
  std::vector<BYTE> quoted = Query(key, "Name");
  // The stored string keeps its quotes, its backslash and its NUL: 17 characters plus 1 make 18
  // bytes.
  EXPECT_EQ(std::string(quoted.begin(), quoted.end()), std::string("a \"quoted\" \\ path\0", 18));
  EXPECT_EQ(Query(key, "MonList").size(), 45u);
  // A null name reads the key's default value.
  EXPECT_EQ(Query(key, nullptr).size(), 13u);

  // Rewriting a value with the same bytes and adding then removing one must
  // give back the fixture exactly.
  DWORD port = 4002;
  // Writing Port with its current bytes, then adding Extra and deleting it under the name extra,
  // must leave the hive file identical to the fixture.
  ASSERT_EQ(RegSetValueExA(key, "Port", 0, REG_DWORD, reinterpret_cast<BYTE*>(&port), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Extra", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "extra"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ReadFile(HivePath("HKEY_CURRENT_USER")), fixture);
}

TEST_F(RegistryTest, EnumerationOrderAndBufferSizes) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Params");
  // The subkeys are created out of order, and enumeration returns them sorted without regard to
  // case: Server1, server10, Server2.
  for (const char* child : {"Server2", "server10", "Server1"}) RegCloseKey(Create(key, child));
  std::vector<std::string> names;
  char name[16];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    LONG result = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    // On success the size is set to the name's length without its NUL.
    EXPECT_EQ(size, std::strlen(name));
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Server1", "server10", "Server2"}));

  char tiny[4];
  DWORD tiny_size = sizeof tiny;
  // A 4-byte buffer cannot hold Server1 and its NUL, so the call reports ERROR_MORE_DATA.
  EXPECT_EQ(RegEnumKeyExA(key, 0, tiny, &tiny_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  BYTE data[2];
  DWORD data_size = sizeof data;
  DWORD value = 7;
  RegSetValueExA(key, "Servers", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
  // A 2-byte buffer for a 4-byte DWORD gives ERROR_MORE_DATA and sets data_size to the 4 bytes
  // needed.
  EXPECT_EQ(RegQueryValueExA(key, "Servers", nullptr, nullptr, data, &data_size), ERROR_MORE_DATA);
  EXPECT_EQ(data_size, 4u);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &data_size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyNeedsNoSubkeysAndDeleteTreeTakesAll) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SoftWare\\TESK\\Lvdrv\\Parameters\\Server1\\Port0000");
  RegCloseKey(key);
  HKEY params = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SoftWare\\TESK\\Lvdrv\\Parameters", 0, KEY_ALL_ACCESS, &params),
            ERROR_SUCCESS);
  // RegDeleteKeyA refuses Server1 while it still holds Port0000. RegDeleteTreeA, given the name in
  // another case, removes both.
  EXPECT_EQ(RegDeleteKeyA(params, "Server1"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeA(params, "SERVER1"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExA(params, "Server1", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(params, "Server1"), ERROR_FILE_NOT_FOUND);
  // The root's HARDWARE key cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "HARDWARE"), ERROR_ACCESS_DENIED);
  RegCloseKey(params);
  // A second close of the same handle gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegCloseKey(params), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AHandleToADeletedKeyReportsIt) {
  HKEY key = Create(HKEY_CURRENT_USER, "Volatile\\Child");
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Volatile"), ERROR_SUCCESS);
  DWORD value = 1;
  // The handle to Child outlives its key, and a write through it gives ERROR_KEY_DELETED.
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_KEY_DELETED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HardwareKeyLivesInTheRunDirectory) {
  HKEY map = Create(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
  const char com[] = "COM5";
  ASSERT_EQ(RegSetValueExA(map, "COM5", 0, REG_SZ, reinterpret_cast<const BYTE*>(com), sizeof com), ERROR_SUCCESS);
  RegCloseKey(map);
  // Keys under HARDWARE go to HKEY_LOCAL_MACHINE-HARDWARE.reg in the run directory, and no store
  // hive for HKEY_LOCAL_MACHINE is created for them.
  EXPECT_TRUE(std::filesystem::exists(lv::os::RunDir() + "/registry/HKEY_LOCAL_MACHINE-HARDWARE.reg"));
  EXPECT_FALSE(std::filesystem::exists(HivePath("HKEY_LOCAL_MACHINE")));
  EXPECT_NE(ReadFile(lv::os::RunDir() + "/registry/HKEY_LOCAL_MACHINE-HARDWARE.reg")
                .find("[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\r\n\"COM5\"=\"COM5\"\r\n"),
            std::string::npos);
  char name[32];
  DWORD size = sizeof name;
  // HARDWARE is still enumerated under HKEY_LOCAL_MACHINE, here at index 0.
  ASSERT_EQ(RegEnumKeyExA(HKEY_LOCAL_MACHINE, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "HARDWARE");
}

TEST_F(RegistryTest, ACorruptHiveIsKeptAsideAndNeverOverwritten) {
  const std::string garbage = "this is not a hive\r\n[HKEY_LOCAL_MACHINE\\x]\r\n";
  WriteFile(HivePath("HKEY_LOCAL_MACHINE"), garbage);
  HKEY key = nullptr;
  // An unreadable hive fails the open with ERROR_BADDB and is moved aside to a .bad file, which
  // lv::store::LastError names.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(ReadFile(HivePath("HKEY_LOCAL_MACHINE") + ".bad"), garbage);
  EXPECT_NE(lv::store::LastError().find(".bad"), std::string::npos);

  // The store goes on without it, and a second bad file does not replace the first.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "fresh"));
  // After the create starts an empty hive, a second broken file is refused in the same way. It
  // goes to .bad.1 and leaves the first .bad as it was, and the next create succeeds.
  WriteFile(HivePath("HKEY_LOCAL_MACHINE"), "[broken\r\n");
  DWORD value = 1;
  HKEY fresh = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "fresh", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &fresh, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(ReadFile(HivePath("HKEY_LOCAL_MACHINE") + ".bad"), garbage);
  EXPECT_EQ(ReadFile(HivePath("HKEY_LOCAL_MACHINE") + ".bad.1"), "[broken\r\n");
  fresh = Create(HKEY_LOCAL_MACHINE, "fresh");
  EXPECT_EQ(RegSetValueExA(fresh, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
  RegCloseKey(fresh);
}

// The text format cannot carry a line break in a name: such names are
// refused before anything is written, and the hive stays whole.
TEST_F(RegistryTest, NamesWithLineBreaksAreRefusedAndNothingIsWritten) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Kept");
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(key, "kept", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  const std::string before = ReadFile(HivePath("HKEY_LOCAL_MACHINE"));
  // CR LF, lone LF, lone CR, a trailing LF and a bare CR are each tried as a key name inside a
  // path, as a subkey name, and as a value name.
  const char* names[] = {"a\r\nb", "a\nb", "a\rb", "trailing\n", "\r"};
  for (const char* name : names) {
    // made starts non-null so the check below shows that the refused call sets it to nullptr.
    HKEY made = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string("Software\\") + name).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(RegCreateKeyExA(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_INVALID_PARAMETER);
  }
  {
    // Inside a transaction the refused change leaves the others alone.
    lv::store::Transaction transaction;
    // Inside the transaction the refused name fails on its own, and good is still written.
    EXPECT_EQ(RegSetValueExA(key, "bad\nname", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "good", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  }
  RegCloseKey(key);
  // The file is the earlier text with good added to the last section ahead of its closing blank
  // line. No .bad file appears, since nothing was set aside.
  EXPECT_EQ(ReadFile(HivePath("HKEY_LOCAL_MACHINE")),
            before.substr(0, before.size() - 2) + "\"good\"=dword:00000001\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(HivePath("HKEY_LOCAL_MACHINE") + ".bad"));
}

// A hive written before names with line breaks were refused holds them
// raw, broken over two lines. It is read whole, with the names as they
// were, and written back the same way: no key is lost and nothing is set
// aside.
TEST_F(RegistryTest, AHiveWithNamesBrokenOverLinesIsReadWhole) {
  // A hive file whose quoted value names and key name hold raw CR LF or LF, which breaks them
  // across lines.
  const std::string old_file =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software]\r\n"
      "\"before\"=dword:00000001\r\n"
      "\"broken\r\nname\"=dword:00000002\r\n"
      "\"lf\nonly\"=\"text\"\r\n"
      "\"after\"=hex:01,02\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\key\r\nbroken]\r\n"
      "\"inside\"=dword:00000003\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\plain]\r\n\r\n";
  WriteFile(HivePath("HKEY_LOCAL_MACHINE"), old_file);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "before"), (std::vector<BYTE>{1, 0, 0, 0}));
  // Names come back with their line breaks, and the values after a broken name still parse.
  EXPECT_EQ(Query(key, "broken\r\nname"), (std::vector<BYTE>{2, 0, 0, 0}));
  EXPECT_EQ(Query(key, "lf\nonly"), (std::vector<BYTE>{'t', 'e', 'x', 't', 0}));
  EXPECT_EQ(Query(key, "after"), (std::vector<BYTE>{1, 2}));
  HKEY inner = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key, "key\r\nbroken", 0, KEY_READ, &inner), ERROR_SUCCESS);
  EXPECT_EQ(Query(inner, "inside"), (std::vector<BYTE>{3, 0, 0, 0}));
  RegCloseKey(inner);
  ASSERT_EQ(RegOpenKeyExA(key, "plain", 0, KEY_READ, &inner), ERROR_SUCCESS);
  RegCloseKey(inner);
  // The broken value can still be deleted; a rewrite keeps the rest as it was.
  ASSERT_EQ(RegDeleteValueA(key, "lf\nonly"), ERROR_SUCCESS);
  RegCloseKey(key);
  std::string expected = old_file;
  expected.erase(expected.find("\"lf\nonly\"=\"text\"\r\n"), std::strlen("\"lf\nonly\"=\"text\"\r\n"));
  EXPECT_EQ(ReadFile(HivePath("HKEY_LOCAL_MACHINE")), expected);
  EXPECT_FALSE(std::filesystem::exists(HivePath("HKEY_LOCAL_MACHINE") + ".bad"));
}

// Values the old reader misread: a string ending in a backslash on a line
// that names "=hex" was taken for a wrapped hex list, and values of the
// hive's root were never written.
TEST_F(RegistryTest, StringsEndingInABackslashAndRootValuesRoundTrip) {
  HKEY key = Create(HKEY_CURRENT_USER, "Paths");
  // A string that ends in a backslash, stored under a name containing =hex. On reading it back it
  // must stay a string and must not take in the next value's line.
  const char path[] = "C:\\=hex\\";
  ASSERT_EQ(RegSetValueExA(key, "folder=hex", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "next", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD seven = 7;
  // A value set on HKEY_CURRENT_USER itself, with no subkey, must also reach the hive file.
  ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "AtTheRoot", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), 4),
            ERROR_SUCCESS);

  const std::string hive = ReadFile(HivePath("HKEY_CURRENT_USER"));
  // Reading from a fresh store that holds only the copied hive shows that both values were written
  // to the file.
  lvtest::ScopedStore fresh;
  WriteFile(HivePath("HKEY_CURRENT_USER"), hive);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Paths", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "folder=hex"), std::vector<BYTE>(path, path + sizeof path));
  EXPECT_EQ(Query(key, "next"), (std::vector<BYTE>{'x', 0}));
  RegCloseKey(key);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "AtTheRoot"), (std::vector<BYTE>{7, 0, 0, 0}));
}

TEST_F(RegistryTest, AHiveFileIsPrivate) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "x"));
  // The hive file is readable and writable by its owner only, which is mode 0600.
  auto perms = std::filesystem::status(HivePath("HKEY_CURRENT_USER")).permissions();
  EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
