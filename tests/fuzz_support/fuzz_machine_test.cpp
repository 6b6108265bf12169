// The fuzzing layer's machine: its checkpoint and reset, which the fuzz targets use between
// inputs, and its profile reads, which must answer as the tests' machine does.
#include "fuzz/support/fuzz_machine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "os/constants.h"
#include "tests/os/sim/sim_profile_cases.h"

namespace {

using namespace std::string_literals;
using fuzz::FuzzMachine;

INSTANTIATE_TYPED_TEST_SUITE_P(FuzzMachine, SimProfile, ::testing::Types<fuzz::FuzzMachine>);

constexpr const char* kInf = "D:\\setup.inf";

// Changes every part of the machine a launcher run can change.
void ChangeEverything(FuzzMachine& m) {
  m.WriteFileText(kInf, "[Setup]\r\nchanged\r\n");
  m.WriteFileText("C:\\TEMP\\new\\log.txt", "added");
  EXPECT_TRUE(m.DeleteFile("D:\\setup.exe"));
  os::RegKey key = 0;
  ASSERT_EQ(
      m.RegCreateKey(os::kHkeyLocalMachine, "SOFTWARE\\Product\\New", os::kKeyAllAccess, &key), 0u);
  m.RegCloseKey(key);
  m.SetRegString("SOFTWARE\\Product", "Version", "2.0");
  m.SetRegString("HKCU\\Software\\Product", "User", "added");
  EXPECT_TRUE(m.SetEnvironmentVariable("PRODUCT", "changed"));
  EXPECT_TRUE(m.SetEnvironmentVariable("TEMP", std::nullopt));
  EXPECT_EQ(m.MessageBox(0, "Continue?", "Setup", os::kMbYesNo), os::kIdYes);
  m.Sleep(5000);
  EXPECT_NE(m.OpenFile(kInf, os::kGenericWrite, 0, os::kOpenExisting), 0u);
}

TEST(FuzzMachineReset, PutsBackWhatARunChanged) {
  FuzzMachine m;
  m.WriteFileText(kInf, "[Setup]\r\nLogFile=setup.log\r\n");
  m.SetRegString("SOFTWARE\\Product", "Version", "1.0");
  ASSERT_TRUE(m.SetEnvironmentVariable("PRODUCT", "one"));
  m.QueueMessageBoxAnswer(os::kIdYes);
  m.Checkpoint();
  for (int run = 0; run < 2; ++run) {
    ChangeEverything(m);
    m.Reset();
    EXPECT_EQ(m.ReadFileText(kInf), "[Setup]\r\nLogFile=setup.log\r\n");
    EXPECT_FALSE(m.Exists("C:\\TEMP\\new"));
    EXPECT_TRUE(m.Exists("D:\\setup.exe"));
    EXPECT_EQ(m.RegValueData("SOFTWARE\\Product", "Version"), "1.0\0"s);
    EXPECT_FALSE(m.RegKeyExists("SOFTWARE\\Product\\New"));
    EXPECT_FALSE(m.RegKeyExists("HKCU\\Software\\Product"));
    EXPECT_EQ(m.GetEnvironmentVariable("PRODUCT"), "one");
    EXPECT_EQ(m.GetEnvironmentVariable("TEMP"), "C:\\TEMP");
    EXPECT_TRUE(m.MessageBoxes().empty());
    EXPECT_EQ(m.NowMs(), 0u);
    // The handle the run left open is gone with it: nothing holds the file.
    EXPECT_NE(m.OpenFile(kInf, os::kGenericWrite, 0, os::kOpenExisting), 0u);
    m.Reset();
  }
  EXPECT_EQ(m.MessageBox(0, "Continue?", "Setup", os::kMbYesNo), os::kIdYes);  // queued again
}

TEST(FuzzMachineReset, NamesOfOneFileStayOneFile) {
  FuzzMachine m;
  m.WriteFileText("C:\\a.txt", "one");
  m.MakeHardLink("C:\\a.txt", "C:\\b.txt");
  m.Checkpoint();
  m.WriteFileText("C:\\a.txt", "changed");
  m.Reset();
  EXPECT_EQ(m.ReadFileText("C:\\b.txt"), "one");
  m.WriteFileText("C:\\b.txt", "through b");
  EXPECT_EQ(m.ReadFileText("C:\\a.txt"), "through b");
}

TEST(FuzzMachineReset, OnlyAMachineAtRest) {
  FuzzMachine m;
  EXPECT_THROW(m.Reset(), std::logic_error);
  os::Handle file = m.OpenFile("D:\\setup.exe", os::kGenericWrite, 0, os::kOpenExisting);
  ASSERT_NE(file, 0u);
  EXPECT_THROW(m.Checkpoint(), std::logic_error);
  EXPECT_TRUE(m.CloseHandle(file));
  EXPECT_NO_THROW(m.Checkpoint());
}

// A name read many times in a row follows the file as it goes, comes back, gives way to a
// folder and is put back by a reset.
TEST(FuzzMachineProfile, ReadsFollowTheFileWhateverHappensToIt) {
  constexpr const char* kFile = "D:\\setupres.ini";
  FuzzMachine m;
  m.WriteFileText(kFile, "[s]\nk=saved\n");
  m.Checkpoint();
  auto read = [&] { return m.ProfileString(kFile, "s", "k", "d", 256); };
  EXPECT_EQ(read(), "saved");
  m.WriteFileText(kFile, "[s]\nk=written\n");
  EXPECT_EQ(read(), "written");
  ASSERT_TRUE(m.DeleteFile(kFile));
  EXPECT_EQ(read(), "d");
  ASSERT_TRUE(m.CreateDirectory(kFile));
  EXPECT_EQ(read(), "d");
  m.Reset();
  EXPECT_EQ(read(), "saved");
  ASSERT_TRUE(m.DeleteFile(kFile));
  m.WriteFileText(kFile, "[s]\nk=again\n");
  EXPECT_EQ(read(), "again");
  m.Reset();
  EXPECT_EQ(read(), "saved");
  m.WriteFileText("D:\\new.ini", "[s]\nk=new\n");  // a file the reset takes away
  EXPECT_EQ(m.ProfileString("D:\\new.ini", "s", "k", "d", 256), "new");
  m.Reset();
  EXPECT_EQ(m.ProfileString("D:\\new.ini", "s", "k", "d", 256), "d");
}

}  // namespace
