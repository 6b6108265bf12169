/*
 * Tests checks::CheckPlatform, checks::GetProcessorClass and checks::IsOsVersionAtLeast on a
 * simulated machine. A table of machines (version record, 64-bit flag, processor identifier) gives
 * the expected outcome for each of eight SystemVersion values. Every pair runs twice, once
 * interactive with a status host and once quiet as a master setup, and the test checks the box and
 * status that follow. Smaller tests cover an unknown platform id, processor classes from the first
 * processor's identifier, and version comparison with the service-pack level read from the
 * registry.
 */
#include "checks/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup_app.h"
#include "tests/support/launcher_fixture.h"

namespace {

using checks::Admission;
using testing_support::LauncherTest;
constexpr Admission kAdmitted = Admission::kAdmitted;
constexpr Admission kRefused = Admission::kRefused;

// 9079 is a prefix that the check completes with a platform name; 9086 takes the product name.
constexpr const char* kCatalogue =
    "[1033]\n"
    "9079=This medium cannot be installed on\n"
    "9086=%s needs Service Pack 6 on Windows NT 4.0.\n";
constexpr const char* kProduct = "Backup Agent";
constexpr const char* kTitle = "Install Backup Agent";

// How a platform check ends: admitted, refused with message 9079 and a platform name (kWin:
// the name of the Windows that runs, the platform's own), or refused with message 9086.
enum Answer { kOk, kW9x, kWin, kXP64, kA64, kCur, kNT, kNT351, kSP6 };

// Builds the exact refusal text a case expects. kNames is indexed by Answer, with nulls for kOk,
// kW9x and kWin, which are handled separately. For example, RefusalText(kA64, nullptr) gives "This
// medium cannot be installed on AMD64", and kWin appends `running` instead.
std::string RefusalText(Answer answer, const char* running) {
  static const char* const kNames[] = {nullptr,
                                       nullptr,
                                       nullptr,
                                       "WinXP64",
                                       "AMD64",
                                       "current platform",
                                       "Winnt/Windows 2000/Windows XP/Windows 2003",
                                       "Winnt 3.51"};
  if (answer == kSP6) return "Backup Agent needs Service Pack 6 on Windows NT 4.0.";
  const char* name = answer == kW9x ? "Win9x/ME" : answer == kWin ? running : kNames[answer];
  return std::string("This medium cannot be installed on ") + name;
}

// With `extended` false, servicePackMajor stays 0 and only the csdVersion string holds the level.
// The two "NT 4.0 SP5" rows differ only in this flag and expect the same answers.
os::OsVersion Nt(unsigned major, unsigned minor, unsigned servicePack, bool extended = true,
                 unsigned build = 0, std::uint8_t productType = os::kProductWorkstation) {
  os::OsVersion v;
  v.major = major;
  v.minor = minor;
  v.build = build;
  v.platformId = os::kPlatformNt;
  v.servicePackMajor = static_cast<std::uint16_t>(extended ? servicePack : 0);
  // A level of 0 gives an empty csdVersion; otherwise the text is "Service Pack N", for example
  // "Service Pack 6".
  v.csdVersion = servicePack ? "Service Pack " + std::to_string(servicePack) : "";
  v.extendedQueryWorks = extended;
  v.productType = productType;
  return v;
}
// Windows 10 and 11 share version 10.0 here; only the build (19045 against 22631) separates the
// expected names.
os::OsVersion Nt10(unsigned build, std::uint8_t productType = os::kProductWorkstation) {
  return Nt(10, 0, 0, true, build, productType);
}

// A non-NT platform with no extended version data; its service pack is never consulted.
os::OsVersion Windows98() {
  os::OsVersion v;
  v.major = 4;
  v.minor = 10;
  v.platformId = os::kPlatformWindows;
  v.extendedQueryWorks = false;
  return v;
}

// The first word decides the processor class, as the GetProcessorClass test shows: AMD64, EM64T
// and Intel64 give 2, ia64 gives 1, and anything else gives 0.
constexpr const char* kX86 = "x86 Family 6 Model 15 Stepping 6";
constexpr const char* kAmd64 = "AMD64 Family 15 Model 4 Stepping 1";
constexpr const char* kEm64t = "EM64T Family 15 Model 4 Stepping 1";
constexpr const char* kIntel64 = "Intel64 Family 6 Model 158 Stepping 10";
constexpr const char* kIa64 = "ia64 Family 31 Model 0 Stepping 7";

// "" admits every machine in the table. "winnt" gets different answers from "Winnt", so the list
// is matched with case taken into account.
const char* const kSystemVersions[] = {"",           "Winnt", "winnt",   "VISTA",
                                       "VISTAAMD64", "AMD64", "WinXP64", "Win9x/ME"};

// `running` is the full expected name of the machine, used only where an answer is kWin. It
// combines edition, bitness and major.minor.build, for example "Windows 10 32-bit (10.0.19045)".
// The 32-bit comes from windows64 being false even on an AMD64 processor.
struct Platform {
  const char* name;
  os::OsVersion version;
  bool windows64;
  const char* processor;
  Answer answers[8];    // for each of kSystemVersions, in order
  const char* running;  // the name of kWin
};

// clang-format off
const Platform kPlatforms[] = {
  //                                                        ""   Winnt  winnt  VISTA  VISTAAMD64 AMD64  WinXP64 Win9x/ME
  {"Windows 98",           Windows98(),      false, kX86,     {kOk, kW9x,  kW9x,  kW9x,  kW9x,  kW9x,  kW9x,  kOk}, nullptr},
  {"NT 3.51",              Nt(3, 51, 0, false), false, kX86,  {kOk, kNT351,kNT,   kNT,   kNT351,kNT351,kNT351,kNT}, nullptr},
  {"NT 4.0 SP5",           Nt(4, 0, 5, false), false, kX86,  {kOk, kSP6,  kNT,   kNT,   kSP6,  kSP6,  kSP6,  kNT}, nullptr},
  {"NT 4.0 SP5, with the service-pack record", Nt(4, 0, 5), false, kX86, {kOk, kSP6, kNT, kNT, kSP6, kSP6, kSP6, kNT}, nullptr},
  {"NT 4.0 SP6",           Nt(4, 0, 6),      false, kX86,     {kOk, kOk,   kNT,   kNT,   kOk,   kOk,   kOk,   kNT}, nullptr},
  {"Windows 2000",         Nt(5, 0, 4),      false, kX86,     {kOk, kOk,   kNT,   kNT,   kOk,   kOk,   kOk,   kNT}, nullptr},
  {"XP 32-bit",            Nt(5, 1, 2),      false, kX86,     {kOk, kOk,   kNT,   kNT,   kOk,   kOk,   kOk,   kNT}, nullptr},
  {"XP x64",               Nt(5, 2, 1),      true,  kAmd64,   {kOk, kA64,  kA64,  kA64,  kOk,   kOk,   kA64,  kA64}, nullptr},
  {"XP Itanium",           Nt(5, 1, 1),      true,  kIa64,    {kOk, kXP64, kXP64, kXP64, kXP64, kXP64, kOk,   kXP64}, nullptr},
  {"Server 2003 x64",      Nt(5, 2, 1),      true,  kEm64t,   {kOk, kA64,  kA64,  kA64,  kOk,   kOk,   kA64,  kA64}, nullptr},
  {"Vista 32-bit",         Nt(6, 0, 0, true, 6000), false, kX86, {kOk, kWin, kWin, kNT,  kOk,   kWin,  kWin,  kWin}, "Windows Vista 32-bit (6.0.6000)"},
  {"Vista x64",            Nt(6, 0, 0, true, 6000), true, kAmd64, {kOk, kWin, kWin, kWin, kOk,   kWin,  kWin,  kWin}, "Windows Vista x64 (6.0.6000)"},
  {"64-bit, unknown CPU",  Nt(5, 2, 0),      true,  "Mystery Family 1", {kOk, kCur, kCur, kCur, kCur, kCur, kCur, kCur}, nullptr},
  {"Windows 7 x64, Intel64", Nt(6, 1, 1, true, 7601), true, kIntel64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows 7 x64 (6.1.7601)"},
  {"Server 2008 R2 x64",   Nt(6, 1, 1, true, 7601, os::kProductServer), true, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows Server 2008 R2 x64 (6.1.7601)"},
  {"Windows 8.1 x64",      Nt(6, 3, 0, true, 9600), true, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows 8.1 x64 (6.3.9600)"},
  {"Windows 10 x64",       Nt10(19045),      true,  kIntel64, {kOk, kWin,  kWin,  kWin,  kOk,   kWin,  kWin,  kWin}, "Windows 10 x64 (10.0.19045)"},
  {"Windows 10 32-bit on an x64 processor", Nt10(19045), false, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows 10 32-bit (10.0.19045)"},
  {"Windows 11 x64",       Nt10(22631),      true,  kAmd64,   {kOk, kWin,  kWin,  kWin,  kOk,   kWin,  kWin,  kWin}, "Windows 11 x64 (10.0.22631)"},
  {"Server 2016 x64",      Nt10(14393, os::kProductServer), true, kIntel64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows Server 2016 x64 (10.0.14393)"},
  {"Server 2022 x64, a domain controller", Nt10(20348, os::kProductDomainController), true, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows Server 2022 x64 (10.0.20348)"},
  {"Server 2025 x64",      Nt10(26100, os::kProductServer), true, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows Server 2025 x64 (10.0.26100)"},
  {"a server build older than every release named", Nt10(10240, os::kProductServer), true, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows Server x64 (10.0.10240)"},
  {"a Windows after 10",   Nt(11, 0, 0, true, 30000), true, kAmd64, {kOk, kWin, kWin, kWin, kOk, kWin, kWin, kWin}, "Windows x64 (11.0.30000)"},
  {"64-bit NT 6, Itanium", Nt(6, 1, 1, true, 7601, os::kProductServer), true, kIa64, {kOk, kWin, kWin, kXP64, kXP64, kWin, kWin, kWin}, "Windows Server 2008 R2 Itanium (6.1.7601)"},
  {"64-bit NT 6, unknown CPU", Nt(6, 1, 1, true, 7601), true, "Mystery Family 1", {kOk, kWin, kWin, kCur, kCur, kWin, kWin, kWin}, "Windows 7 64-bit (6.1.7601)"},
};
// clang-format on

class PlatformTest : public LauncherTest {
 protected:
  PlatformTest() { SetupRes(kCatalogue); }

  // Sets the three inputs the checks read: the version record, 64-bit Windows, and the first
  // processor's identifier.
  void UseMachine(const Platform& p) {
    sim->SetVersion(p.version);
    sim->Set64BitWindows(p.windows64);
    sim->SetProcessorIdentifier(p.processor);
  }

  // Runs the check once: interactive with a status host, or quiet for a master setup.
  Admission Check(const std::string& systemVersion, bool quiet) {
    // The context is reset on every call so quiet and remote-status settings do not leak between
    // the two modes. Counts are taken just before the check so that NewBoxes and NewStatuses
    // return only what this call produced.
    SetupInf("[Setup]\nSystemVersion=" + systemVersion + "\n");
    app::ResetContext();
    UseMediumPaths();
    app::SetupContext& c = app::Ctx();
    c.language = "1033";
    if (quiet) {
      c.mode = app::RunMode::kMasterSetup;
      c.productCode = "ZODIDEZ";
    } else {
      c.remoteStatus = 1;
    }
    boxesBefore_ = sim->MessageBoxes().size();
    statusesBefore_ = Statuses().size();
    app::CSetupApp theApp;
    theApp.m_pszAppName = kTitle;
    return checks::CheckPlatform(kProduct);
  }
  std::vector<os::SimMessageBox> NewBoxes() {
    return {sim->MessageBoxes().begin() + boxesBefore_, sim->MessageBoxes().end()};
  }
  std::vector<cls::StatusMessage> NewStatuses() {
    std::vector<cls::StatusMessage> all = Statuses();
    return {all.begin() + statusesBefore_, all.end()};
  }

 private:
  std::size_t boxesBefore_ = 0, statusesBefore_ = 0;
};

// Covers every machine, each of the eight tokens and both modes.
TEST_F(PlatformTest, EveryPlatformAgainstEveryListedToken) {
  for (const Platform& p : kPlatforms) {
    UseMachine(p);
    for (int i = 0; i < 8; ++i) {
      for (bool quiet : {false, true}) {
        SCOPED_TRACE(std::string(p.name) + " / SystemVersion=\"" + kSystemVersions[i] + "\"" +
                     (quiet ? " / quiet master setup" : " / interactive"));
        Answer expected = p.answers[i];
        EXPECT_EQ(Check(kSystemVersions[i], quiet), expected == kOk ? kAdmitted : kRefused);
        std::vector<os::SimMessageBox> boxes = NewBoxes();
        std::vector<cls::StatusMessage> statuses = NewStatuses();
        if (expected == kOk) {
          EXPECT_TRUE(boxes.empty());
          EXPECT_TRUE(statuses.empty());
          continue;
        }
        std::string text = RefusalText(expected, p.running);
        // A quiet master setup shows no box and an interactive run shows exactly one. Both send
        // one status message: form 'P' with the product code for the master setup, and 'T' with an
        // empty code for the status host.
        ASSERT_EQ(boxes.size(), quiet ? 0u : 1u);
        for (const os::SimMessageBox& box : boxes) {
          EXPECT_EQ(box.text, text);
          EXPECT_EQ(box.caption, kTitle);
          // Platform refusals use an error icon and the application title as caption, unlike the
          // block warning's warning icon and product caption.
          EXPECT_EQ(box.flags, os::kMbOk | os::kMbIconError);
        }
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].code, 26u);
        EXPECT_EQ(statuses[0].level, 3u);
        EXPECT_EQ(statuses[0].form, quiet ? 'P' : 'T');
        EXPECT_EQ(statuses[0].productCode, quiet ? "ZODIDEZ" : "");
        EXPECT_EQ(statuses[0].text, text);
      }
    }
  }
}

// A platform id that is neither NT nor the Windows family is refused, with no box and no status in
// either mode, whenever a list is given.
TEST_F(PlatformTest, UnknownPlatformIdIsRefusedSilently) {
  os::OsVersion win32s;
  win32s.major = 3;
  win32s.minor = 11;
  win32s.platformId = os::kPlatformWin32s;
  sim->SetVersion(win32s);
  for (bool quiet : {false, true}) {
    EXPECT_EQ(Check("Winnt Win9x/ME", quiet), kRefused);
    EXPECT_TRUE(NewBoxes().empty());
    EXPECT_TRUE(NewStatuses().empty());
  }
  EXPECT_EQ(Check("", false), kAdmitted);  // no list: no restriction at all
}

// "intel64" in lower case gives 0, so the prefix match takes case into account. An empty
// identifier gives 0, as does a machine whose processor key is deleted.
TEST_F(PlatformTest, ProcessorClassFromTheFirstProcessorsIdentifier) {
  struct Case {
    const char* identifier;
    int processorClass;
  } cases[] = {
      {kAmd64, 2}, {kEm64t, 2}, {kIntel64, 2},
      {kIa64, 1},  {kX86, 0},   {"intel64 family 6", 0},  // case-sensitive
      {"", 0},
  };
  for (const Case& t : cases) {
    sim->SetProcessorIdentifier(t.identifier);
    EXPECT_EQ(checks::GetProcessorClass(), t.processorClass) << t.identifier;
  }
  sim->DeleteRegKeyTree("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
  EXPECT_EQ(checks::GetProcessorClass(), 0);
}

TEST_F(PlatformTest, VersionComparisonWithServicePackLevel) {
  // The DWORD 0x10600 stands in for the service-pack level, and only its low 16 bits, 0x600, are
  // compared. With the machine at 5.1, 5.1 sp 0x600 passes and 0x601 fails. Major and minor decide
  // first, so 5.0 sp 9 passes and 5.2 sp 0 fails.
  sim->SetRegDword("System\\CurrentControlSet\\Control\\Windows", "CSDVersion", 0x10600);
  sim->SetVersion(Nt(5, 1, 2));
  struct Case {
    unsigned major, minor, servicePack;
    int atLeast;
  } cases[] = {
      {5, 1, 0, 1},     {5, 0, 9, 1}, {4, 9, 9, 1},
      {5, 2, 0, 0},     {6, 0, 0, 0}, {5, 1, 0x600, 1},  // low 16 bits of CSDVersion
      {5, 1, 0x601, 0},
  };
  for (const Case& t : cases)
    EXPECT_EQ(checks::IsOsVersionAtLeast(t.major, t.minor, t.servicePack), t.atLeast)
        << t.major << "." << t.minor << " sp " << t.servicePack;

  // Without the key the level cannot be read, so even a service pack of 1 on the same version
  // fails.
  sim->DeleteRegKeyTree("System\\CurrentControlSet\\Control\\Windows");
  EXPECT_EQ(checks::IsOsVersionAtLeast(5, 1, 1), 0);  // unreadable level
  // On a non-NT machine only major and minor count: 4.10 asked with service pack 5 still passes.
  sim->SetVersion(Windows98());
  EXPECT_EQ(checks::IsOsVersionAtLeast(4, 10, 5), 1);  // no service packs outside NT
}

}  // namespace
