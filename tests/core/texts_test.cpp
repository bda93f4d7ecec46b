// Message file, built-in texts, column widths, name tables and localisation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "lvadmin/core/texts/form_localizer.h"
#include "lvadmin/core/texts/message_codec.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/core/texts/safe_format.h"
#include "lvadmin/core/texts/string_table.h"

namespace lv::core {
namespace {

// Each test gets its own temporary folder; TearDown removes only the two files the tests create,
// and rmdir deletes only an empty folder.
class MessageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the created name into the pattern in place.
    char pattern[] = "/tmp/lv_texts_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::remove((folder_ + "/lvparam.dll").c_str());
    std::remove((folder_ + "/msgfile").c_str());
    rmdir(folder_.c_str());
  }
  // Binary mode keeps the given bytes untranslated, which the encoded file and the byte
  // comparisons rely on.
  void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string ReadRaw(const std::string& name) {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // Writes plain ini text as the encoded source file and loads it.
  MessageTexts LoadPlain(const std::string& plain) {
    // The file is stored encoded, so tests write plain ini text and let the codec produce the
    // bytes on disk.
    WriteRaw("lvparam.dll", EncodeMessageFile(plain));
    MessageTexts texts(folder_);
    EXPECT_TRUE(texts.LoadTexts({}).may_continue);
    return texts;
  }
  std::string folder_;
};

// Encoding raises each byte by one modulo 256 and decoding lowers it again, so all 256 values
// survive a round trip with the length unchanged.
TEST(MessageCodec, EveryByteRaisedByOneAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string stored = EncodeMessageFile(all);
  ASSERT_EQ(stored.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(static_cast<unsigned char>(stored[static_cast<std::size_t>(b)]), (b + 1) % 256) << b;
  }
  EXPECT_EQ(static_cast<unsigned char>(stored[255]), 0x00);  // 0xFF wraps
  EXPECT_EQ(DecodeMessageFile(stored), all);
  // The ini text's own characters as they lie on disk.
  EXPECT_EQ(EncodeMessageFile("[=\r\n"), std::string("\x5c\x3e\x0e\x0b"));
}

// Text 231 contains a real CR LF; escaping turns it into the four characters backslash r backslash
// n and unescaping restores it.
TEST(MessageCodec, LineBreakEscapeRoundTrip) {
  std::string text(BuiltinText(231));
  std::string escaped = EscapeLineBreaks(text);
  EXPECT_EQ(escaped.find('\r'), std::string::npos);
  EXPECT_NE(escaped.find("Address].\\r\\nPlease"), std::string::npos);
  EXPECT_EQ(UnescapeLineBreaks(escaped), text);
  EXPECT_EQ(UnescapeLineBreaks("a\\rb\\n"), "a\\rb\\n");  // only the pair is a break
}

// The ids must rise strictly, so the table holds no duplicates; an id not in it, such as 99 or
// 312, gives empty text.
TEST(StringTable, OrderedAndHoldsTheTextsOthersRead) {
  auto table = BuiltinTextTable();
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].id, table[i].id);
  struct Case { int id; const char* text; } cases[] = {
      {10, "No"}, {42, "Parameter"}, {88, "Click the \"Modify\" check box to modify configuration"},
      {215, " is alive again."}, {230, "Fail to Load File:"}, {311, "Item"}, {324, "port"},
      {401, "SoftWare\\TESK\\Lorvane Administrator"}, {505, "Error Message"}, {510, "LogMessage"},
      {601, "Found %d Lorvane(s), remain timeout = %d sec"}, {702, "Basic Information (not changeable)"},
      {801, "cfg1"}, {910, "70"}, {942, "150"}, {1022, "DIO_"}, {65504, "General Failure"},
      {65535, "Corrupt Registry"}, {312, ""}, {99, ""}};
  for (const Case& c : cases) EXPECT_EQ(BuiltinText(c.id), c.text) << c.id;
}

// Every numbered text the system shows or stores, character for character,
// from a list kept apart from the table (texts in quotes stand as given).
TEST(StringTable, HoldsEveryListedTextExactly) {
  // Lines are number, tab, text; blank lines and lines starting with '#' are skipped, and an
  // escaped CR LF in the list becomes a real one before comparing.
  std::ifstream listed(LV_TEXTS_FIXTURES "/builtin_texts.txt");
  ASSERT_TRUE(listed) << "fixture missing";
  std::string line;
  int checked = 0;
  while (std::getline(listed, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    int id = std::stoi(line.substr(0, tab));
    std::string text = line.substr(tab + 1);
    for (std::size_t at; (at = text.find("\\r\\n")) != std::string::npos;) text.replace(at, 4, "\r\n");
    EXPECT_EQ(BuiltinText(id), text) << "number " << id;
    ++checked;
  }
  // Requiring more than 250 checked lines keeps an empty or truncated list from passing.
  EXPECT_GT(checked, 250);
}

// A key that is present but empty gives empty text rather than the built-in one; an absent key
// falls back to the built-in text, and with none of either the result is empty.
TEST_F(MessageFileTest, GettersWithPresentEmptyAndAbsentKeys) {
  MessageTexts texts = LoadPlain(
      "[Error Message]\r\n204=\r\n205=Zu viele\r\n\r\n[Tag String]\r\n51=KOM\r\n\r\n"
      "[Program]\r\n402=Verwalter\r\n\r\n[LogMessage]\r\n1003=Gefunden:\r\n\r\n"
      "[Misc Message]\r\n109=Entsperrt.\r\n\r\n[Column String]\r\n11=Modell\r\n\r\n"
      "[Dialog Message]\r\n602=Ports gewaehlt\r\n\r\n[Action]\r\nm_cfg_action=Konfig\r\n\r\n"
      "[Menu]\r\nm_file=Datei\r\n\r\n");
  struct Case { std::string got; std::string want; } cases[] = {
      {texts.GetErrorMessageText(204), ""},                // present, empty
      {texts.GetErrorMessageText(205), "Zu viele"},        // present
      {texts.GetErrorMessageText(206), std::string(BuiltinText(206))},  // absent
      {texts.GetTagStringText(51), "KOM"},
      {texts.GetTagStringText(52), "in use"},
      {texts.GetProgramText(402), "Verwalter"},
      {texts.GetProgramText(401), "SoftWare\\TESK\\Lorvane Administrator"},
      {texts.GetLogMessageText(1003), "Gefunden:"},
      {texts.GetMiscMessageText(109), "Entsperrt."},
      {texts.GetColumnStringText(11), "Modell"},
      {texts.GetDialogMessageText(602), "Ports gewaehlt"},
      {texts.GetActionText("m_cfg_action", "Configure"), "Konfig"},
      {texts.GetActionText("m_other", "Other"), "Other"},
      {texts.GetMenuText("M_FILE", "File"), "Datei"},  // names ignore case
      {texts.GetErrorMessageText(9999), ""},            // no built-in text either
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // Section names are matched ignoring case.
  EXPECT_TRUE(texts.HasTextSection("error message"));
  EXPECT_FALSE(texts.HasTextSection("m_addds_form"));
}

// When the width text is unusable the default is built-in text 900 plus the column, e.g. column 10
// takes text 910, "70"; column 5 has no such text and gets 100.
TEST_F(MessageFileTest, ColumnWidths) {
  MessageTexts texts = LoadPlain(
      "[Column Width]\r\n10=wide\r\n11=0x50\r\n12= 90 \r\n13=99999999999\r\n14=0X20\r\n\r\n");
  EXPECT_EQ(texts.GetColumnWidth(10), 70);   // not a number: text 910
  EXPECT_EQ(texts.GetColumnWidth(11), 80);   // hexadecimal
  EXPECT_EQ(texts.GetColumnWidth(12), 90);
  EXPECT_EQ(texts.GetColumnWidth(13), 100);  // beyond 32 bits: default
  EXPECT_EQ(texts.GetColumnWidth(14), 32);
  EXPECT_EQ(texts.GetColumnWidth(33), 350);  // absent: text 933
  EXPECT_EQ(texts.GetColumnWidth(5), 100);   // no width text at all
}

// Widths are read strictly: one sign at most, no sign after "0x", nothing
// around the digits but blanks, within 32 bits. A value that is not such a
// number gives the default (text 916 of column 16: 100), never a guess.
TEST_F(MessageFileTest, ColumnWidthsAreReadStrictly) {
  struct Case {
    const char* stored;
    std::int32_t want;
  } cases[] = {
      {"--9223372036854775808", 100},  // a second sign before INT64_MIN
      {"--5", 100},
      {"+-5", 100},
      {"-+5", 100},
      {"0x-5", 100},
      {"-0x-5", 100},
      {"0x", 100},
      {"-", 100},
      {"", 100},
      {"5 5", 100},
      {"1e3", 100},
      {"2147483648", 100},
      {"-2147483649", 100},
      {"0x80000000", 100},
      {"-9223372036854775808", 100},
      {"18446744073709551616", 100},
      {"+7", 7},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-0x10", -16},
      {"\t 012 ", 12},
  };
  for (const Case& c : cases) {
    MessageTexts texts = LoadPlain(std::string("[Column Width]\r\n16=") + c.stored + "\r\n\r\n");
    EXPECT_EQ(texts.GetColumnWidth(16), c.want) << "stored \"" << c.stored << "\"";
  }
}

// Without the file, loading refuses with a message naming the path looked for; either switch lets
// the program go on, and builtin_only serves the built-in texts.
TEST_F(MessageFileTest, MissingFileEndsTheProgramUnlessSwitched) {
  MessageTexts texts(folder_);
  LoadTextsOutcome outcome = texts.LoadTexts({});
  EXPECT_FALSE(outcome.may_continue);
  EXPECT_EQ(outcome.error_text, "Fail to Load File:" + folder_ + "/lvparam.dll");
  EXPECT_TRUE(texts.LoadTexts({.write_template = false, .builtin_only = true}).may_continue);
  EXPECT_EQ(texts.GetErrorMessageText(204), "Invalid IP Address.");
  EXPECT_TRUE(texts.LoadTexts({.write_template = true, .builtin_only = false}).may_continue);
}

// The program's way: "./lvparam.dll" in the current folder first (then
// beside the executable, which for this test holds none); a missing file is
// named as looked for.
TEST_F(MessageFileTest, TheProgramLooksInTheCurrentFolderAndNamesTheMissingFile) {
  // getcwd with a null buffer allocates the string, which is freed at the end after moving back.
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  MessageTexts texts;
  // A default-constructed instance uses relative paths, so the current folder decides where it
  // reads and writes.
  EXPECT_EQ(texts.SourcePath(), "./lvparam.dll");
  EXPECT_EQ(texts.SavePath(), "./lvparam.dll");
  EXPECT_EQ(texts.MemoryIniPath(), "./msgfile");
  LoadTextsOutcome outcome = texts.LoadTexts({});
  EXPECT_FALSE(outcome.may_continue);
  EXPECT_EQ(outcome.error_text, "Fail to Load File:./lvparam.dll");
  WriteRaw("lvparam.dll", EncodeMessageFile("[Program]\r\n402=Eigen\r\n\r\n"));
  EXPECT_TRUE(texts.LoadTexts({}).may_continue);
  EXPECT_EQ(texts.GetProgramText(402), "Eigen");
  // "/o" writes its template into the current folder.
  texts.WriteProgramText(403);
  // The loaded file is deleted first, so the text found afterwards can only come from SaveTexts.
  std::remove("lvparam.dll");
  ASSERT_TRUE(texts.SaveTexts());
  EXPECT_NE(DecodeMessageFile(ReadRaw("lvparam.dll")).find("403=Lorvane Administrator"), std::string::npos);
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
}

// The file the build puts beside the program: the built-in texts, stored.
TEST_F(MessageFileTest, TheBuiltInMessageFileReadsBackAsTheBuiltInTexts) {
  // Checks every numbered text in each section range; LogMessage skips 1019 to 1022.
  const std::string stored = BuiltinMessageFile();
  EXPECT_EQ(stored.substr(0, 11), std::string("\\Qsphsbn^\x0e\x0b"));  // "[Program]\r\n" + 1
  WriteRaw("lvparam.dll", stored);
  MessageTexts texts(folder_);
  ASSERT_TRUE(texts.LoadTexts({}).may_continue);
  struct Range {
    std::string_view section;
    int first, last;
  };
  for (const Range& r : {Range{"Program", 401, 405}, Range{"Column String", 10, 42},
                         Range{"Dialog Message", 601, 603}, Range{"Error Message", 200, 232},
                         Range{"Tag String", 51, 90}, Range{"Misc Message", 101, 116},
                         Range{"LogMessage", 1001, 1018}, Range{"LogMessage", 1023, 1024}}) {
    for (int id = r.first; id <= r.last; ++id) {
      EXPECT_TRUE(texts.Ini().ValueExists(r.section, std::to_string(id))) << r.section << " " << id;
      EXPECT_EQ(texts.ReadSectionText(r.section, std::to_string(id), "?"), BuiltinText(id)) << id;
    }
  }
  // The stored widths must equal the defaults column for column.
  for (int id = 10; id <= 42; ++id) EXPECT_EQ(texts.GetColumnWidth(id), DefaultColumnWidth(id)) << id;
  // Message 231's line break survives the file.
  EXPECT_EQ(texts.GetErrorMessageText(231), BuiltinText(231));
}

// A leftover msgfile must neither leak its texts into the load nor be written back by a save.
TEST_F(MessageFileTest, StaleMemoryIniIsDeletedAndNeverWritten) {
  WriteRaw("msgfile", "[Error Message]\r\n204=stale\r\n");
  MessageTexts texts = LoadPlain("");
  EXPECT_EQ(texts.GetErrorMessageText(204), "Invalid IP Address.");
  EXPECT_EQ(access((folder_ + "/msgfile").c_str(), F_OK), -1);
  ASSERT_TRUE(texts.SaveTexts());
  EXPECT_EQ(access((folder_ + "/msgfile").c_str(), F_OK), -1);
}

// Bytes such as 0xFF and 0x01 and a leading blank must survive load and save unchanged.
TEST_F(MessageFileTest, LoadSaveRoundTripKeepsBytes) {
  std::string plain = "[Tag String]\r\n51=\xff\x01 x\r\n\r\n[Misc Message]\r\n101= lead\r\n\r\n";
  MessageTexts texts = LoadPlain(plain);
  EXPECT_EQ(texts.GetTagStringText(51), "\xff\x01 x");
  EXPECT_EQ(texts.GetMiscMessageText(101), " lead");
  ASSERT_TRUE(texts.SaveTexts());
  std::string stored = ReadRaw("lvparam.dll");
  EXPECT_EQ(stored, EncodeMessageFile(plain));
  EXPECT_NE(stored.find('\0'), std::string::npos);  // 0xFF stored as 0x00
}

// The template replaces the stored width 33 with the default 70, keeps the file's own text 205 and
// writes line breaks escaped; no 1019 key appears.
TEST_F(MessageFileTest, TemplateWritesDefaultWidthsFileTextsAndBreaks) {
  MessageTexts texts = LoadPlain("[Column Width]\r\n10=33\r\n\r\n[Error Message]\r\n205=Eigen\r\n\r\n");
  texts.WriteNumberedTemplate();
  ASSERT_TRUE(texts.SaveTexts());
  std::string plain = DecodeMessageFile(ReadRaw("lvparam.dll"));
  EXPECT_NE(plain.find("[Column Width]\r\n10=70\r\n"), std::string::npos);
  EXPECT_NE(plain.find("205=Eigen\r\n"), std::string::npos);
  EXPECT_NE(plain.find("231=Duplicate Lorvane IPs detected. The only active function is [Assign IP "
                       "Address].\\r\\nPlease make sure the Lorvane IP Address is unique.\r\n"),
            std::string::npos);
  EXPECT_NE(plain.find("1018=Process Fail:\r\n"), std::string::npos);
  EXPECT_EQ(plain.find("1019="), std::string::npos);
  EXPECT_NE(plain.find("1023=IP Address of the Cfg file not imported"), std::string::npos);
  MessageTexts reloaded(folder_);
  ASSERT_TRUE(reloaded.LoadTexts({}).may_continue);
  // The escaped break in the written file reads back as the real one.
  EXPECT_EQ(reloaded.GetErrorMessageText(231), BuiltinText(231));
  EXPECT_EQ(reloaded.GetColumnWidth(10), 70);
}

// Only %d takes numbers, in order, and %% becomes %; other specifiers stay as typed, a %d with no
// number left gives nothing, and a trailing lone % stays.
TEST(SafeFormat, OnlyNumbersAndPercent) {
  EXPECT_EQ(FormatNumbers(BuiltinText(601), {3, 12}), "Found 3 Lorvane(s), remain timeout = 12 sec");
  EXPECT_EQ(FormatNumbers("%s %d%% %x %n %d %d", {5, 6}), "%s 5% %x %n 6 ");
  EXPECT_EQ(FormatNumbers("end %", {}), "end %");
}

TEST(NameTables, ModesAndIndexes) {
  EXPECT_EQ(OpModeName(2), "Virtual COM Mode");
  EXPECT_EQ(OpModeName(14), "UDP Mode");
  // Unlisted modes give "Unknown mode"; parity indexes past 4 give empty text.
  EXPECT_EQ(OpModeName(3), "Unknown mode");
  EXPECT_EQ(ParityName(4), "Space");
  EXPECT_EQ(ParityName(5), "");
  EXPECT_EQ(StopBitName(1), "1.5");
  EXPECT_EQ(FlowControlName(3), "DTR/DSR");
}

// A toolkit-free stand-in for a form and its components.
struct FakeComponent : LocalizableComponent {
  FakeComponent(std::string n, std::vector<std::string> chain, std::string c)
      : name(std::move(n)), classes(std::move(chain)), caption(std::move(c)) {}
  std::string Name() const override { return name; }
  std::vector<std::string> ClassChain() const override { return classes; }
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  std::string name;
  std::vector<std::string> classes;
  std::string caption;
};

struct FakeForm : LocalizableForm {
  std::string Name() const override { return name; }
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  // The pointers point into the components vector, so it must not be resized while they are in
  // use.
  std::vector<LocalizableComponent*> Components() override {
    std::vector<LocalizableComponent*> out;
    for (auto& c : components) out.push_back(&c);
    return out;
  }
  std::string name = "m_addds_form";
  std::string caption = "Add Device Servers";
  std::vector<FakeComponent> components = {
      {"m_ok", {"TBitBtn", "TButton", "TButtonControl"}, "OK"},
      {"m_speed", {"TSpeedButton", "TGraphicControl"}, "Speed"},
      {"m_panel", {"TPanel", "TCustomPanel"}, "Panel"},
      {"m_label", {"TLabel", "TCustomLabel"}, "Address"},
      {"m_tab", {"TTabSheet"}, "Page"},
      {"m_empty", {"TCheckBox"}, ""},
  };
};

// Keys have the form name(Class *): the TBitBtn is found through TButton in its chain, speed
// buttons and panels are skipped even when keyed, and components without a key keep their caption.
TEST_F(MessageFileTest, LocalizeFormByKeyClass) {
  MessageTexts texts = LoadPlain(
      "[m_addds_form]\r\nCaption=Hinzufuegen\r\nm_ok(TButton *)=Gut\r\nm_speed(TSpeedButton *)=X\r\n"
      "m_panel(TPanel *)=Y\r\nm_tab(TTabSheet *)=Seite\r\n\r\n");
  FakeForm form;
  LocalizeForm(texts, form);
  EXPECT_EQ(form.caption, "Hinzufuegen");
  EXPECT_EQ(form.components[0].caption, "Gut");      // TBitBtn keyed as TButton
  EXPECT_EQ(form.components[1].caption, "Speed");    // never localised
  EXPECT_EQ(form.components[2].caption, "Panel");    // never localised
  EXPECT_EQ(form.components[3].caption, "Address");  // not named: unchanged
  EXPECT_EQ(form.components[4].caption, "Seite");

  // A form with no section of its own keeps its caption; the form named AboutBox is never
  // localised even when its section exists.
  FakeForm absent;
  absent.name = "m_cfg_form";
  LocalizeForm(texts, absent);
  EXPECT_EQ(absent.caption, "Add Device Servers");

  FakeForm exempt;
  exempt.name = "AboutBox";
  MessageTexts about = LoadPlain("[AboutBox]\r\nCaption=Ueber\r\n\r\n");
  LocalizeForm(about, exempt);
  EXPECT_EQ(exempt.caption, "Add Device Servers");
}

// The "_1" suffix of a second instance is dropped from the section name; empty captions, speed
// buttons and panels are left out and the keys follow component order.
TEST_F(MessageFileTest, FormTemplateSkipsEmptyCaptionsAndSecondInstanceSuffix) {
  MessageTexts texts(folder_);
  ASSERT_TRUE(texts.LoadTexts({.write_template = true, .builtin_only = false}).may_continue);
  FakeForm form;
  form.name = "m_addds_form_1";
  WriteFormTemplate(texts, form);
  EXPECT_EQ(texts.Ini().Keys("m_addds_form"),
            (std::vector<std::string>{"Caption", "m_ok(TButton *)", "m_label(TLabel *)",
                                      "m_tab(TTabSheet *)"}));
}

}  // namespace
}  // namespace lv::core
