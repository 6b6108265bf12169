/*
 * Checks on a simulated machine that the 3-D controls loader loads ctl3d32.dll, and frees it once
 * destroyed, only when Windows reports a major version below 4.
 */
#include "app/ctl3d.h"

#include <gtest/gtest.h>

#include "os/constants.h"
#include "os/sim/sim_machine.h"

namespace {

// One stub that returns 1 stands for every export the loader looks up.
int OS_WINAPI Ctl3dCall(void*) { return 1; }

TEST(Ctl3dLoaderTest, LoadsTheLibraryOnlyBeforeWindows4) {
  const std::string library = "C:\\WINDOWS\\system32\\ctl3d32.dll";
  void* call = reinterpret_cast<void*>(&Ctl3dCall);
  struct Case {
    std::uint32_t major, minor;
    int loaded;
    std::vector<std::string> events;
  } cases[] = {
      {3, 51, 1, {"load " + library, "free " + library}},
      {4, 0, 0, {}},
      {5, 1, 0, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.major);
    // A fresh machine per case keeps each case's library events apart.
    os::ScopedSimMachine machine;
    machine->RegisterLibrary(
        library, {{"Ctl3dRegister", call}, {"Ctl3dAutoSubclass", call}, {"Ctl3dUnregister", call}});
    os::OsVersion version = machine->Version();
    version.major = t.major;
    version.minor = t.minor;
    machine->SetVersion(version);
    {
      // The inner block destroys the loader before the events are read, so the 3.51 case sees its
      // free.
      app::CCtl3dLoader loader(true);
      EXPECT_EQ(loader.LoadResult(), t.loaded);
    }
    EXPECT_EQ(machine->LibraryEvents(), t.events);
  }
}

}  // namespace
