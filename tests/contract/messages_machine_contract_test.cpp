// The calling thread's message queue, waits that wake on input, privileges and the
// machine facts that every machine has.
#include <string>

#include "tests/contract/contract_fixture.h"

namespace contract {
namespace {

using MessagesContract = PortContract;
using MachineContract = PortContract;

// PostQuitMessage queues the quit before the loop runs, so RunMessageLoop finds it and answers its
// code of 3 instead of waiting for more input.
TEST_F(MessagesContract, MessageLoopAnswersTheQuitCode) {
  port().PostQuitMessage(3);
  EXPECT_EQ(port().RunMessageLoop(), 3);
}

// The event is manual-reset and never set, so at first only a queued message can end a
// zero-timeout wait, and it answers one past kWaitObject0. Pumping empties the queue, so the wait
// times out again until the event itself is set.
TEST_F(MessagesContract, PostedMessageWakesTheWaitUntilPumped) {
  os::Handle never = port().CreateEvent(true, false);
  ASSERT_NE(never, 0u);
  EXPECT_EQ(port().MsgWaitForSingleObject(never, 0), os::kWaitTimeout);
  ASSERT_TRUE(port().PostThreadMessage(port().CurrentThreadId(), os::kWmUser + 1, 0, 0));
  EXPECT_EQ(port().MsgWaitForSingleObject(never, 0), os::kWaitObject0 + 1);
  port().PumpPendingMessages();
  EXPECT_EQ(port().MsgWaitForSingleObject(never, 0), os::kWaitTimeout);
  ASSERT_TRUE(port().SetEvent(never));
  EXPECT_EQ(port().MsgWaitForSingleObject(never, 0), os::kWaitObject0);
  port().CloseHandle(never);
}

// The privilege name is one no machine defines, so the adjustment answers the no-such-privilege
// error.
TEST_F(MachineContract, UnknownPrivilegeIsReported) {
  EXPECT_EQ(port().AdjustPrivilege("SeNoSuchPortContractPrivilege", true),
            os::kErrorNoSuchPrivilege);
}

TEST_F(MachineContract, ProgramStartedFromADesktopSeesItsWindowStationVisible) {
  EXPECT_TRUE(port().WindowStationVisible());
}

// The count given includes the terminating zero: a seven-character name fits in 8 but not in 7.
TEST_F(MachineContract, ComputerNameNeedsRoomForItsZero) {
  std::optional<std::string> name = port().ComputerName(64);
  ASSERT_TRUE(name.has_value());
  EXPECT_FALSE(name->empty());
  EXPECT_TRUE(port().ComputerName(name->size() + 1).has_value());
  EXPECT_FALSE(port().ComputerName(name->size()).has_value());
}

// A platform of NT with a major version of at least 5 is what both machines must report.
TEST_F(MachineContract, VersionIsAnNtVersionWithItsServicePackRecord) {
  os::OsVersion version = port().Version();
  EXPECT_EQ(version.platformId, os::kPlatformNt);
  EXPECT_GE(version.major, 5u);
  EXPECT_TRUE(version.extendedQueryWorks);
  // Wine's prefix, as the simulated machine, is a workstation's Windows.
  EXPECT_EQ(version.productType, os::kProductWorkstation);
}

}  // namespace
}  // namespace contract
