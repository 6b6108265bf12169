// UDP datagrams: receivers made with OpenDatagramReceiver on a port of this machine, and
// every datagram sent, recorded with its virtual time whatever became of it.
//
// A datagram to this machine's own names reaches the receiver of its port, if there is
// one (UDP does not tell the sender either way); a name added with AddNetworkHost is
// another machine that the datagram leaves for; any other name does not resolve.
#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

bool IsThisMachine(const SimState& s, const std::string& host) {
  for (const char* own : {"localhost", "127.0.0.1", "::1"})
    if (SameNoCase(s.codePage, host, own)) return true;
  return (s.computerName && SameNoCase(s.codePage, host, *s.computerName)) ||
         (s.hostName && SameNoCase(s.codePage, host, *s.hostName));
}

// Queues a datagram for the receiver of `port`; without one, or too long for UDP, it is lost.
void Arrive(SimState& s, std::uint16_t port, const std::string& data, const std::string& from) {
  auto it = s.receivers.find(port);
  if (it == s.receivers.end() || data.size() > 65507) return;
  it->second->messages.push_back(data);
  it->second->senders.push_back(from);
  Settle(s);
}

}  // namespace

const std::vector<SimDatagram>& SimMachine::Datagrams() const { return state_->datagrams; }

void SimMachine::AddNetworkHost(const std::string& name) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->networkHosts.push_back(Fold(state_->codePage, name));
}

bool SimMachine::SendDatagram(const std::string& host, std::uint16_t port,
                              const std::string& data) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  s.datagrams.push_back(SimDatagram{host, port, data, s.now});
  if (!IsThisMachine(s, host)) {
    for (const std::string& known : s.networkHosts)
      if (known == Fold(s.codePage, host)) return true;
    SetError(s, kWsaHostNotFound);
    return false;
  }
  Arrive(s, port, data, "127.0.0.1");
  return true;
}

void SimMachine::ArriveDatagram(std::uint16_t port, const std::string& data,
                                const std::string& from) {
  std::lock_guard<std::mutex> lock(state_->mu);
  Arrive(*state_, port, data, from);
}

Handle SimMachine::OpenDatagramReceiver(std::uint16_t port) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  if (port == 0 || s.receivers.count(port)) {
    SetError(s, port == 0 ? kErrorInvalidParameter : kWsaAddressInUse);
    return 0;
  }
  auto rec = std::make_shared<DatagramReceiverRec>();
  rec->port = port;
  s.receivers[port] = rec;
  HandleRec h;
  h.kind = Kind::kDatagramReceiver;
  h.receiver = rec;
  SetError(s, 0);
  return NewHandle(s, h);
}

bool SimMachine::ReceiveDatagram(Handle receiver, std::uint32_t timeoutMs, std::string* data,
                                 std::string* from) {
  std::unique_lock<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  HandleRec* rec = FindHandle(s, receiver);
  if (rec == nullptr || rec->kind != Kind::kDatagramReceiver) {
    SetError(s, kErrorInvalidHandle);
    return false;
  }
  std::shared_ptr<DatagramReceiverRec> queue = rec->receiver;
  if (!TakeQueued(s, lock, queue, timeoutMs, data)) return false;
  // Still under the lock: the sender is the one of the datagram just taken.
  if (from != nullptr) *from = queue->senders.front();
  queue->senders.pop_front();
  return true;
}

void SimMachine::CloseDatagramReceiver(Handle receiver) { CloseHandle(receiver); }

}  // namespace os
