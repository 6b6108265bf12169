// Mutexes, events, mailslots, UDP datagrams and the environment.
#include <string>
#include <vector>

#include "tests/contract/contract_fixture.h"

namespace contract {
namespace {

using SyncContract = PortContract;

// A name no other run uses at the same time.
std::string UniqueName(os::System& port, const std::string& stem) {
  static unsigned counter = 0;
  return stem + "-" + std::to_string(port.TickCount()) + "-" + std::to_string(++counter);
}

TEST_F(SyncContract, NamedMutexCreatedTwiceReportsThatItExists) {
  std::string name = UniqueName(port(), "PortContractMutex");
  os::Handle first = port().CreateMutex(name, true);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(port().WaitForSingleObject(first, 0), os::kWaitObject0);  // the owner may re-enter
  port().SetLastError(0);
  os::Handle second = port().CreateMutex(name, false);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(port().LastError(), os::kErrorAlreadyExists);
  port().CloseHandle(second);
  port().CloseHandle(first);
}

TEST_F(SyncContract, MutexNameWithABackslashFails) {
  EXPECT_EQ(port().CreateMutex("Port\\Contract", false), 0u);
}

TEST_F(SyncContract, EventsSignalAndReset) {
  os::Handle automatic = port().CreateEvent(false, false);
  os::Handle manual = port().CreateEvent(true, false);
  ASSERT_NE(automatic, 0u);
  ASSERT_NE(manual, 0u);
  EXPECT_EQ(port().WaitForSingleObject(automatic, 0), os::kWaitTimeout);
  ASSERT_TRUE(port().SetEvent(automatic));
  ASSERT_TRUE(port().SetEvent(manual));
  EXPECT_EQ(port().WaitForSingleObject(automatic, 0), os::kWaitObject0);
  EXPECT_EQ(port().WaitForSingleObject(automatic, 0), os::kWaitTimeout);  // reset by the wait
  EXPECT_EQ(port().WaitForSingleObject(manual, 0), os::kWaitObject0);
  EXPECT_EQ(port().WaitForSingleObject(manual, 0), os::kWaitObject0);
  port().CloseHandle(automatic);
  port().CloseHandle(manual);
}

TEST_F(SyncContract, ThreadRunsItsBody) {
  os::Handle done = port().CreateEvent(true, false);
  os::System& p = port();
  os::Handle thread = port().StartThread(
      [&p, done] {
        p.SetEvent(done);
        return 5u;
      },
      os::kThreadPriorityNormal);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(port().WaitForSingleObject(thread, 10000), os::kWaitObject0);
  EXPECT_EQ(port().WaitForSingleObject(done, 0), os::kWaitObject0);
  port().CloseHandle(thread);
  port().CloseHandle(done);
}

TEST_F(SyncContract, MailslotCarriesMessagesInOrder) {
  std::string name = "\\\\.\\mailslot\\" + UniqueName(port(), "portcontract");
  os::Handle slot = port().CreateMailslot(name, 0);
  ASSERT_NE(slot, 0u);
  std::string message;
  EXPECT_FALSE(port().ReadMailslot(slot, 0, &message));  // nothing yet
  EXPECT_TRUE(port().WriteMailslot(name, "first"));
  EXPECT_TRUE(port().WriteMailslot(name, "second"));
  EXPECT_TRUE(port().ReadMailslot(slot, 0, &message));
  EXPECT_EQ(message, "first");
  EXPECT_TRUE(port().ReadMailslot(slot, 0, &message));
  EXPECT_EQ(message, "second");
  port().CloseHandle(slot);
  EXPECT_FALSE(port().WriteMailslot(name, "nobody reads"));
}

// A receiver takes the datagrams sent to its port of this machine, named by address or by
// name, in order, each with the address it came from; a second receiver of the port is refused with
// WSAEADDRINUSE. The port is one for the whole machine, so the case looks for a free one.
TEST_F(SyncContract, DatagramsReachTheReceiverOfTheirPort) {
  os::Handle receiver = 0;
  std::uint16_t portNumber = 0;
  for (int attempt = 0; attempt < 20 && receiver == 0; ++attempt) {
    portNumber = std::uint16_t(40000 + (port().TickCount() + attempt * 997u) % 20000);
    receiver = port().OpenDatagramReceiver(portNumber);
  }
  ASSERT_NE(receiver, 0u);
  std::string data;
  EXPECT_FALSE(port().ReceiveDatagram(receiver, 0, &data));  // nothing yet
  EXPECT_EQ(port().OpenDatagramReceiver(portNumber), 0u);
  EXPECT_EQ(port().LastError(), 10048u);  // WSAEADDRINUSE
  EXPECT_TRUE(port().SendDatagram("127.0.0.1", portNumber, "first"));
  EXPECT_TRUE(port().SendDatagram("localhost", portNumber, std::string("sec\0nd", 6)));
  std::string from;
  EXPECT_TRUE(port().ReceiveDatagram(receiver, 2000, &data, &from));
  EXPECT_EQ(data, "first");
  EXPECT_EQ(from, "127.0.0.1");  // the sender's address, as text
  EXPECT_TRUE(port().ReceiveDatagram(receiver, 2000, &data));
  EXPECT_EQ(data, std::string("sec\0nd", 6));
  EXPECT_FALSE(port().ReceiveDatagram(receiver, 0, &data));
  port().CloseDatagramReceiver(receiver);
  // The port is free again once its receiver is closed.
  receiver = port().OpenDatagramReceiver(portNumber);
  EXPECT_NE(receiver, 0u);
  port().CloseDatagramReceiver(receiver);
}

// A push's burst: datagrams sent faster than the receiver is read all wait for it, whole
// and in order, up to the largest a UDP datagram can be. The receiver's port is found as
// above.
TEST_F(SyncContract, ABurstOfDatagramsWaitsWholeAndInOrder) {
  os::Handle receiver = 0;
  std::uint16_t portNumber = 0;
  for (int attempt = 0; attempt < 20 && receiver == 0; ++attempt) {
    portNumber = std::uint16_t(40000 + (port().TickCount() + attempt * 991u + 7) % 20000);
    receiver = port().OpenDatagramReceiver(portNumber);
  }
  ASSERT_NE(receiver, 0u);
  std::vector<std::string> sent;
  for (int i = 0; i < 2000; ++i)
    sent.push_back(std::to_string(i) + std::string(std::size_t(i * 37 % 1400), char('a' + i % 26)));
  sent.push_back(std::string(65507, 'z'));
  for (const std::string& data : sent)
    ASSERT_TRUE(port().SendDatagram("127.0.0.1", portNumber, data));
  std::string data;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_TRUE(port().ReceiveDatagram(receiver, 2000, &data)) << i;
    ASSERT_EQ(data, sent[i]) << i;
  }
  EXPECT_FALSE(port().ReceiveDatagram(receiver, 0, &data));
  port().CloseDatagramReceiver(receiver);
}

TEST_F(SyncContract, EnvironmentVariablesAndExpansion) {
  ASSERT_TRUE(port().SetEnvironmentVariable("PORT_CONTRACT_X", std::string("abc")));
  EXPECT_EQ(port().GetEnvironmentVariable("port_contract_x"), "abc");  // names ignore case
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"%PORT_CONTRACT_X%\\y", "abc\\y"},
      {"<%port_contract_x%>", "<abc>"},
      {"%PORT_CONTRACT_UNSET%", "%PORT_CONTRACT_UNSET%"},  // unknown names stay
      {"100%", "100%"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(port().ExpandEnvironmentStrings(c.text, 1024), c.expected);
  }
  ASSERT_TRUE(port().SetEnvironmentVariable("PORT_CONTRACT_X", std::nullopt));
  EXPECT_EQ(port().GetEnvironmentVariable("PORT_CONTRACT_X"), std::nullopt);
}

}  // namespace
}  // namespace contract
