// The private-profile (INI) reads of a simulated machine, as cases for any kind of it: the
// tests' machine (sim_profile_test.cpp) and the fuzzing layer's, which keeps what it found
// and an index of a file read again (tests/fuzz_support/); both must answer alike.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "os/sim/sim_machine.h"

namespace {

using namespace std::string_literals;
using os::SimMachine;

template <typename Machine>
class SimProfile : public ::testing::Test {};
TYPED_TEST_SUITE_P(SimProfile);

constexpr const char* kIni = "C:\\TEMP\\setup.ini";

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// A file read many times in a row, after another file: a machine that reads it from an index
// after the first time must answer as the first reading did. Returns the answer.
std::string ReadBothWays(SimMachine& m, const std::string& section, const std::string& key,
                         const std::string& defaultValue, std::size_t bufferSize) {
  m.WriteFileText("C:\\TEMP\\other.ini", "[Setup]\nName=other\n");
  m.ProfileString("C:\\TEMP\\other.ini", "Setup", "Name", "", 256);  // another file read last
  std::string inPlace = m.ProfileString(kIni, section, key, defaultValue, bufferSize);
  for (int read = 2; read <= 20; ++read)
    EXPECT_EQ(m.ProfileString(kIni, section, key, defaultValue, bufferSize), inPlace)
        << "[" << section << "] " << key << ", read " << read;
  return inPlace;
}

TYPED_TEST_P(SimProfile, Lookups) {
  TypeParam m;
  m.WriteFileText(kIni,
                  "top=before any section\n"
                  "[ Setup ]\n"
                  "\tName = \"  quoted  \"  \n"
                  "Single='x'\n"
                  "Mixed=\"a'\n"
                  "NoValue\n"
                  "Dup=first\n"
                  "Dup=second\n"
                  ";Note=read as a key\n"
                  "[Other]\n"
                  "Only=other\n"
                  "[setup]\n"
                  "Late=second section of the name\n");
  EXPECT_EQ(ReadBothWays(m, "setup", "NAME", "d", 256), "  quoted  ");
  EXPECT_EQ(ReadBothWays(m, " Setup ", " Name ", "d", 256), "  quoted  ");  // names trimmed
  EXPECT_EQ(ReadBothWays(m, "Setup", "Single", "d", 256), "x");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Mixed", "d", 256), "\"a'");
  EXPECT_EQ(ReadBothWays(m, "Setup", "NoValue", "d", 256), "d");  // no '=': no value
  EXPECT_EQ(ReadBothWays(m, "Setup", "Dup", "d", 256), "first");
  EXPECT_EQ(ReadBothWays(m, "Setup", ";Note", "d", 256), "read as a key");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Only", "d", 256), "d");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Late", "d", 256), "d");  // the first section wins
  EXPECT_EQ(ReadBothWays(m, "", "top", "d", 256), "before any section");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Missing", "def  ", 256), "def");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Missing", "\"q\"", 256), "q");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Single", "d", 1), "");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Dup", "d", 3), "fi");
  EXPECT_EQ(ReadBothWays(m, "Setup", "Dup", "d", 0), "");
}

// Names compare as the code page folds case: in code page 932 a double-byte character's
// trail byte may be an ASCII letter's, and it is not folded.
TYPED_TEST_P(SimProfile, NamesFoldAsTheCodePageDoes) {
  const std::string text =
      "a=before\n"
      "[\x83\x41]\nKey=katakana section\n"
      "[Sec]\n\x83\x41=katakana key\nX\x83=lead byte last\n"
      "[ ]\nb=a later section \"\"\n";
  struct Case {
    std::uint32_t codePage;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {932, "\x83\x41", "KEY", "katakana section"},
      {932, "\x83\x61", "Key", "d"},  // another character
      {1252, "\x83\x61", "Key", "katakana section"},
      {932, "sec", "\x83\x41", "katakana key"},
      {932, "sec", "\x83\x61", "d"},
      {1252, "SEC", "\x83\x61", "katakana key"},
      {932, "Sec", "x\x83", "lead byte last"},
      {932, "", "A", "before"},
      {932, "", "b", "d"},  // "[ ]" is a later section named ""
  };
  for (const Case& c : cases) {
    TypeParam m;
    m.SetCodePage(c.codePage);
    m.WriteFileText(kIni, text);
    EXPECT_EQ(ReadBothWays(m, c.section, c.key, "d", 256), c.expected)
        << c.codePage << " [" << c.section << "] " << c.key;
  }
}

TYPED_TEST_P(SimProfile, WhereTheFileIsLookedFor) {
  TypeParam m;
  m.WriteFileText("C:\\WINDOWS\\app.ini", "[s]\nk=windows\n");
  m.WriteFileText("C:\\TEMP\\app.ini", "[s]\nk=temp\n");
  ASSERT_TRUE(m.SetCurrentDirectory("C:\\TEMP"));
  EXPECT_EQ(m.ProfileString("app.ini", "s", "k", "d", 256), "windows");  // bare: Windows folder
  EXPECT_EQ(m.ProfileString(".\\app.ini", "s", "k", "d", 256), "temp");
  EXPECT_EQ(m.ProfileString("C:\\nowhere\\app.ini", "s", "k", "d", 256), "d");
  EXPECT_EQ(m.ProfileString("", "s", "k", "d", 256), "d");

  // The same name read twice in a row names another file once the current or Windows
  // folder moved.
  EXPECT_EQ(m.ProfileString("C:app.ini", "s", "k", "d", 256), "temp");
  ASSERT_TRUE(m.SetCurrentDirectory("C:\\WINDOWS"));
  EXPECT_EQ(m.ProfileString("C:app.ini", "s", "k", "d", 256), "windows");
  EXPECT_EQ(m.ProfileString("app.ini", "s", "k", "d", 256), "windows");
  m.SetWindowsDirectory("C:\\TEMP");
  EXPECT_EQ(m.ProfileString("app.ini", "s", "k", "d", 256), "temp");
}

TYPED_TEST_P(SimProfile, Utf16FilesAreConvertedToTheCodePage) {
  TypeParam m;
  m.WriteFileText(kIni, Utf16(u"[S]\r\nName=Caf\u00e9 \u20ac \u4e2d\r\n"));
  EXPECT_EQ(m.ProfileString(kIni, "s", "name", "d", 256), "Caf\xE9 \x80 ?");
  m.SetCodePage(932);
  m.WriteFileText(kIni, Utf16(u"[S]\r\nName=\u65e5\u672c\r\n"));
  EXPECT_EQ(m.ProfileString(kIni, "S", "Name", "d", 256), "\x93\xFA\x96\x7B");
  m.WriteFileText(kIni, Utf16(u"[S]\r\nName=\u4e2d\r\n"));  // a file rewritten is read anew
  EXPECT_EQ(m.ProfileString(kIni, "S", "Name", "d", 256), "\x92\x86");
  for (int read = 0; read < 20; ++read)  // until the file's sections are kept
    EXPECT_EQ(m.ProfileString(kIni, "S", "Name", "d", 256), "\x92\x86");
  m.WriteFileText(kIni, Utf16(u"[S]\r\nName=\u65e5\r\n"));  // the same size, another text
  EXPECT_EQ(m.ProfileString(kIni, "S", "Name", "d", 256), "\x93\xFA");
  for (int read = 0; read < 20; ++read)
    EXPECT_EQ(m.ProfileString(kIni, "S", "Name", "d", 256), "\x93\xFA");
  m.SetCodePage(1252);  // the same bytes in another code page
  EXPECT_EQ(m.ProfileString(kIni, "S", "Name", "d", 256), "?");
}

TYPED_TEST_P(SimProfile, Integers) {
  TypeParam m;
  m.WriteFileText(kIni,
                  "[n]\nDec=42\nNeg=-17\nPlus=+5\nHex=0x1F\nUpperHex=0X1F\nOct=0o17\nBin=0b101\n"
                  "Trail=12abc\nNone=abc\nEmpty=\nSpaced=  7  \nQuoted=\"9\"\n"
                  "Wrap=4294967297\nBig=4294967295\n");
  struct Case {
    const char* key;
    std::int32_t expected;
  } cases[] = {{"Dec", 42},   {"Neg", -17},  {"Plus", 5},   {"Hex", 31}, {"UpperHex", 0},
               {"Oct", 15},   {"Bin", 5},    {"Trail", 12}, {"None", 0}, {"Empty", -3},
               {"Spaced", 7}, {"Quoted", 9}, {"Wrap", 1},   {"Big", -1}, {"Missing", -3}};
  for (const Case& c : cases) EXPECT_EQ(m.ProfileInt(kIni, "N", c.key, -3), c.expected) << c.key;
  EXPECT_EQ(m.ProfileInt("C:\\absent.ini", "N", "Dec", 8), 8);
}

REGISTER_TYPED_TEST_SUITE_P(SimProfile, Lookups, NamesFoldAsTheCodePageDoes,
                            WhereTheFileIsLookedFor, Utf16FilesAreConvertedToTheCodePage, Integers);

}  // namespace
