// UDP datagrams: the status messages that travel between computers where mailslots do not
// (NetBIOS datagrams are off by default on current Windows), and statusmon's receiver.
//
// Winsock is loaded from the system folder on first use, never imported, as for the host
// name: a start that sends no datagram does not pay for it, and a ws2_32.dll beside the
// program is never the one loaded. Windows without getaddrinfo (before XP) sends none.
#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os/win32/win32_api.h"

namespace os {

namespace {

struct Winsock {
  using StartupFn = int(WSAAPI*)(WORD, WSADATA*);
  using SocketFn = SOCKET(WSAAPI*)(int, int, int);
  using SendToFn = int(WSAAPI*)(SOCKET, const char*, int, int, const sockaddr*, int);
  using RecvFromFn = int(WSAAPI*)(SOCKET, char*, int, int, sockaddr*, int*);
  using BindFn = int(WSAAPI*)(SOCKET, const sockaddr*, int);
  using SetOptFn = int(WSAAPI*)(SOCKET, int, int, const char*, int);
  using CloseFn = int(WSAAPI*)(SOCKET);
  using LastErrorFn = int(WSAAPI*)();
  using IoctlFn = int(WSAAPI*)(SOCKET, long, u_long*);
  using ResolveFn = int(WSAAPI*)(const char*, const char*, const addrinfo*, addrinfo**);
  using FreeFn = void(WSAAPI*)(addrinfo*);

  StartupFn startup = Load<StartupFn>("WSAStartup");
  SocketFn socket = Load<SocketFn>("socket");
  SendToFn sendTo = Load<SendToFn>("sendto");
  RecvFromFn recvFrom = Load<RecvFromFn>("recvfrom");
  BindFn bind = Load<BindFn>("bind");
  SetOptFn setOpt = Load<SetOptFn>("setsockopt");
  CloseFn close = Load<CloseFn>("closesocket");
  LastErrorFn lastError = Load<LastErrorFn>("WSAGetLastError");
  IoctlFn ioctl = Load<IoctlFn>("ioctlsocket");
  ResolveFn resolve = Load<ResolveFn>("getaddrinfo");
  FreeFn freeInfo = Load<FreeFn>("freeaddrinfo");
  bool ready = false;

  Winsock() {
    WSADATA data;
    // Started once for the process and never cleaned up: the process's end does that.
    ready = startup != nullptr && socket != nullptr && sendTo != nullptr && recvFrom != nullptr &&
            bind != nullptr && setOpt != nullptr && close != nullptr && lastError != nullptr &&
            ioctl != nullptr && resolve != nullptr && freeInfo != nullptr &&
            startup(MAKEWORD(2, 2), &data) == 0;
  }

  template <typename Function>
  static Function Load(const char* name) {
    return win32::SystemFunction<Function>("ws2_32.dll", name);
  }
};

Winsock& Sockets() {
  static Winsock winsock;
  return winsock;
}

// The addresses of the last host a datagram went to, kept for the run: a launcher sends
// all its status to one host, and a name that does not resolve (a resolver that times
// out) then costs its wait once, not once a message.
struct Destination {
  std::string host;
  std::uint16_t port = 0;
  std::vector<sockaddr_storage> addresses;
  std::vector<int> lengths;
  SOCKET sockets[2] = {INVALID_SOCKET, INVALID_SOCKET};  // IPv4, IPv6; made on first use
};

class Destinations {
 public:
  Destinations() { ::InitializeCriticalSection(&lock_); }

  bool Send(Winsock& ws, const std::string& host, std::uint16_t port, const std::string& data) {
    ::EnterCriticalSection(&lock_);
    if (!resolved_ || last_.host != host || last_.port != port) Resolve(ws, host, port);
    bool sent = false;
    DWORD error = WSAHOST_NOT_FOUND;
    for (std::size_t i = 0; i < last_.addresses.size() && !sent; ++i) {
      const sockaddr_storage& address = last_.addresses[i];
      SOCKET& s = last_.sockets[address.ss_family == AF_INET6 ? 1 : 0];
      if (s == INVALID_SOCKET) s = ws.socket(address.ss_family, SOCK_DGRAM, IPPROTO_UDP);
      sent = s != INVALID_SOCKET && ws.sendTo(s, data.data(), int(data.size()), 0,
                                              reinterpret_cast<const sockaddr*>(&address),
                                              last_.lengths[i]) != SOCKET_ERROR;
      if (!sent) error = DWORD(ws.lastError());
    }
    ::LeaveCriticalSection(&lock_);
    if (!sent) ::SetLastError(error);
    return sent;
  }

 private:
  void Resolve(Winsock& ws, const std::string& host, std::uint16_t port) {
    for (SOCKET s : last_.sockets)
      if (s != INVALID_SOCKET) ws.close(s);
    last_ = Destination();
    last_.host = host;
    last_.port = port;
    resolved_ = true;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (ws.resolve(host.c_str(), service.c_str(), &hints, &found) != 0) return;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
      if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) ||
          a->ai_addrlen > sizeof(sockaddr_storage))
        continue;
      sockaddr_storage address;
      std::memset(&address, 0, sizeof address);
      std::memcpy(&address, a->ai_addr, a->ai_addrlen);
      last_.addresses.push_back(address);
      last_.lengths.push_back(int(a->ai_addrlen));
    }
    ws.freeInfo(found);
  }

  CRITICAL_SECTION lock_;
  bool resolved_ = false;
  Destination last_;
};

// statusmon's receiver. A push's burst (thousands of computers ending at once) comes
// faster than the monitor writes its lines, and under Wine every read of a socket is a call
// into the Wine server: so a thread of its own for each socket does nothing but read, into
// one bounded queue that ReceiveDatagram takes from. A datagram waits in the queue while the
// monitor works; when the queue is full, the readers pause and datagrams wait in the
// sockets' buffers, whose overflow the system drops (the monitor counts what goes missing
// from the senders' sequence numbers).
// While datagrams keep coming, the reader and the taker look again a millisecond later
// rather than wait on the system (a plain sleep is no call into the Wine server, where a
// wait, an event set and a blocking read are); they wait once this many looks found
// nothing, and at once after as many milliseconds without a datagram.
constexpr int kPolls = 20;

class Receiver {
 public:
  Receiver() {
    ::InitializeCriticalSection(&lock_);
    arrived_ = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~Receiver() {
    if (arrived_ != nullptr) ::CloseHandle(arrived_);
    ::DeleteCriticalSection(&lock_);
  }

  SOCKET sockets[2] = {INVALID_SOCKET, INVALID_SOCKET};  // IPv4, IPv6
  HANDLE readers[2] = {nullptr, nullptr};

  bool Ready() const { return arrived_ != nullptr; }
  bool Stopping() const { return stopping_ != 0; }
  void Stop() { ::InterlockedExchange(&stopping_, 1); }

  // Called by the readers: queues one datagram, waiting while the queue is full.
  void Put(const char* data, std::size_t size, const std::string& from) {
    for (;;) {
      ::EnterCriticalSection(&lock_);
      if (count_ < kSlots && queuedBytes_ + size <= kQueueBytes) break;
      ::LeaveCriticalSection(&lock_);
      if (Stopping()) return;
      ::Sleep(1);
    }
    slots_[(head_ + count_) % kSlots].assign(data, size);
    senders_[(head_ + count_) % kSlots] = from;
    ++count_;
    queuedBytes_ += size;
    // The event is set only for a taker that waits: under a flood it costs no call.
    const bool wake = takerWaits_;
    takerWaits_ = false;
    ::LeaveCriticalSection(&lock_);
    if (wake) ::SetEvent(arrived_);
  }

  // The oldest datagram queued, waiting at most timeoutMs for one; false on time-out.
  bool Take(std::uint32_t timeoutMs, std::string* data, std::string* from) {
    const DWORD started = ::GetTickCount();
    // A monitor that has heard nothing for a while waits at once.
    int polls = started - lastTaken_ < DWORD(kPolls) ? 0 : kPolls;
    ::EnterCriticalSection(&lock_);
    while (count_ == 0) {
      const DWORD waited = ::GetTickCount() - started;
      if (waited >= timeoutMs) {
        ::LeaveCriticalSection(&lock_);
        return false;
      }
      if (polls++ < kPolls) {
        ::LeaveCriticalSection(&lock_);
        ::Sleep(1);
        ::EnterCriticalSection(&lock_);
        continue;
      }
      takerWaits_ = true;
      ::LeaveCriticalSection(&lock_);
      ::WaitForSingleObject(arrived_, timeoutMs - waited);
      ::EnterCriticalSection(&lock_);
      takerWaits_ = false;
    }
    std::string& slot = slots_[head_];
    queuedBytes_ -= slot.size();
    if (data != nullptr) data->swap(slot);
    if (from != nullptr) from->swap(senders_[head_]);
    // What a slot keeps of a long datagram's buffer is given back: the queue's memory stays
    // bounded by its slots and its bytes.
    if (slot.capacity() > kSlotKeepsBytes) std::string().swap(slot);
    head_ = (head_ + 1) % kSlots;
    --count_;
    lastTaken_ = ::GetTickCount();
    ::LeaveCriticalSection(&lock_);
    return true;
  }

 private:
  // About three seconds of a fleet's ten thousand messages a second, and at most this many
  // bytes of datagrams (one datagram is at most 64 KiB).
  static constexpr std::size_t kSlots = 32768;
  static constexpr std::size_t kQueueBytes = 8u << 20;
  static constexpr std::size_t kSlotKeepsBytes = 512;

  CRITICAL_SECTION lock_;
  HANDLE arrived_ = nullptr;
  std::vector<std::string> slots_ = std::vector<std::string>(kSlots);
  std::vector<std::string> senders_ = std::vector<std::string>(kSlots);  // each slot's address
  std::size_t head_ = 0, count_ = 0, queuedBytes_ = 0;
  bool takerWaits_ = false;
  DWORD lastTaken_ = 0;
  volatile LONG stopping_ = 0;
};

// Each socket waits for its datagrams at most this long, so that a reader sees that the
// receiver closes.
constexpr DWORD kReaderSliceMs = 100;
// A burst waits in the socket's buffer while the reader queues what it read. Linux caps it
// (net.core.rmem_max); the queue is what the monitor relies on.
constexpr int kReceiveBufferBytes = 8 << 20;

// The port in network byte order (htons would import ws2_32).
u_short NetworkOrder(std::uint16_t port) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(port >> 8),
                                  static_cast<unsigned char>(port & 0xFF)};
  u_short value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

SOCKET Bound(Winsock& ws, int family, std::uint16_t port) {
  SOCKET s = ws.socket(family, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_storage address;
  std::memset(&address, 0, sizeof address);
  int length = 0;
  if (family == AF_INET6) {
    // The IPv4 socket takes IPv4: this one IPv6 only, as on Windows before Vista.
    const DWORD only = 1;
    ws.setOpt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&only), sizeof only);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = NetworkOrder(port);
    length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_port = NetworkOrder(port);
    length = sizeof(sockaddr_in);
  }
  ws.setOpt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&kReceiveBufferBytes),
            sizeof kReceiveBufferBytes);
  ws.setOpt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&kReaderSliceMs),
            sizeof kReaderSliceMs);
  if (ws.bind(s, reinterpret_cast<const sockaddr*>(&address), length) == SOCKET_ERROR) {
    const int error = ws.lastError();
    ws.close(s);
    ::SetLastError(DWORD(error));
    return INVALID_SOCKET;
  }
  return s;
}

struct Reader {
  Receiver* receiver;
  SOCKET socket;
};

// A sender's address as text, "192.0.2.7" or "fd00::5" (the longest run of zero groups
// written "::"), without inet_ntop, which Windows before Vista lacks.
std::string AddressText(const sockaddr_storage& address) {
  char text[48];
  if (address.ss_family == AF_INET) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(
        &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
  }
  if (address.ss_family != AF_INET6) return std::string();
  const auto* bytes = reinterpret_cast<const unsigned char*>(
      &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr);
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = unsigned(bytes[2 * i]) << 8 | bytes[2 * i + 1];
  int runAt = -1, runLength = 0;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > runLength && j - i >= 2) runAt = i, runLength = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == runAt) {
      out += "::";
      i += runLength - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    std::snprintf(text, sizeof text, "%x", groups[i]);
    out += text;
  }
  return out;
}

// One socket's reader: blocking reads, one after the other, each datagram into the queue.
DWORD WINAPI ReadSocket(void* parameter) {
  const Reader reader = *static_cast<Reader*>(parameter);
  delete static_cast<Reader*>(parameter);
  Winsock& ws = Sockets();
  std::vector<char> buffer(65536);
  int polls = 0;
  while (!reader.receiver->Stopping()) {
    // What waits is asked of the system's socket itself (no call into the Wine server);
    // the blocking read, once the socket has been quiet a while, waits for the next.
    u_long waiting = 0;
    if (polls < kPolls && (ws.ioctl(reader.socket, FIONREAD, &waiting) != 0 || waiting == 0)) {
      ++polls;
      ::Sleep(1);
      continue;
    }
    sockaddr_storage from;
    std::memset(&from, 0, sizeof from);
    int fromLength = sizeof from;
    const int read = ws.recvFrom(reader.socket, buffer.data(), int(buffer.size()), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (read != SOCKET_ERROR) {
      polls = 0;
      reader.receiver->Put(buffer.data(), std::size_t(read), AddressText(from));
      continue;
    }
    // The slice ran out (WSAETIMEDOUT), or an ICMP error of an earlier send was reported
    // (WSAECONNRESET): read on. Any other failure is not let spin.
    const int error = ws.lastError();
    if (error != WSAETIMEDOUT && error != WSAECONNRESET) ::Sleep(kReaderSliceMs);
  }
  return 0;
}

void Close(Winsock& ws, Receiver* receiver) {
  receiver->Stop();
  bool ended = true;
  for (HANDLE& reader : receiver->readers) {
    if (reader == nullptr) continue;
    // A reader sees the stop within its slice (and a queue that was full at once).
    ended = ::WaitForSingleObject(reader, 10 * kReaderSliceMs) == WAIT_OBJECT_0 && ended;
    ::CloseHandle(reader);
    reader = nullptr;
  }
  for (SOCKET s : receiver->sockets)
    if (s != INVALID_SOCKET) ws.close(s);
  // A reader that did not end may still touch the receiver: it is left to the process's end.
  if (ended) delete receiver;
}

}  // namespace

bool Win32System::SendDatagram(const std::string& host, std::uint16_t port,
                               const std::string& data) {
  Winsock& ws = Sockets();
  if (!ws.ready) {
    ::SetLastError(WSASYSNOTREADY);
    return false;
  }
  static Destinations destinations;
  return destinations.Send(ws, host, port, data);
}

Handle Win32System::OpenDatagramReceiver(std::uint16_t port) {
  Winsock& ws = Sockets();
  if (!ws.ready) {
    ::SetLastError(WSASYSNOTREADY);
    return 0;
  }
  auto* receiver = new Receiver;
  if (!receiver->Ready()) {
    const DWORD error = ::GetLastError();
    delete receiver;
    ::SetLastError(error);
    return 0;
  }
  receiver->sockets[0] = Bound(ws, AF_INET, port);
  const DWORD v4Error = ::GetLastError();
  receiver->sockets[1] = Bound(ws, AF_INET6, port);
  if (receiver->sockets[0] == INVALID_SOCKET && receiver->sockets[1] == INVALID_SOCKET) {
    delete receiver;
    ::SetLastError(v4Error);
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    if (receiver->sockets[i] == INVALID_SOCKET) continue;
    auto* reader = new Reader{receiver, receiver->sockets[i]};
    DWORD id = 0;
    receiver->readers[i] = ::CreateThread(nullptr, 0, ReadSocket, reader, 0, &id);
    if (receiver->readers[i] != nullptr) continue;
    const DWORD error = ::GetLastError();
    delete reader;
    Close(ws, receiver);
    ::SetLastError(error);
    return 0;
  }
  return reinterpret_cast<Handle>(receiver);
}

bool Win32System::ReceiveDatagram(Handle handle, std::uint32_t timeoutMs, std::string* data,
                                  std::string* from) {
  auto* receiver = reinterpret_cast<Receiver*>(handle);
  return receiver != nullptr && receiver->Take(timeoutMs, data, from);
}

void Win32System::CloseDatagramReceiver(Handle handle) {
  auto* receiver = reinterpret_cast<Receiver*>(handle);
  if (receiver != nullptr) Close(Sockets(), receiver);
}

}  // namespace os
