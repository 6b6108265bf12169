// UDP datagrams: the status messages that travel between computers where mailslots do not
// (NetBIOS datagrams are off by default on current Windows), and statusmon's receiver.
//
// Winsock is loaded from the system folder on first use, never imported, as for the host
// name: a start that sends no datagram does not pay for it, and a ws2_32.dll beside the
// program is never the one loaded. Windows without getaddrinfo (before XP) sends none.
#include <ws2tcpip.h>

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
  using SelectFn = int(WSAAPI*)(int, fd_set*, fd_set*, fd_set*, const timeval*);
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
  SelectFn select = Load<SelectFn>("select");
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
            bind != nullptr && select != nullptr && setOpt != nullptr && close != nullptr &&
            lastError != nullptr && ioctl != nullptr && resolve != nullptr && freeInfo != nullptr &&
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

// statusmon's receiver: a socket for each family that could be bound.
struct Receiver {
  SOCKET sockets[2] = {INVALID_SOCKET, INVALID_SOCKET};
  std::vector<char> buffer = std::vector<char>(65536);
  int next = 0;  // the socket read first: the one that gave the last datagram
};

// A burst of a push (thousands of computers ending at once) waits in the socket's buffer
// while the monitor writes its lines.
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
  // Read without waiting while datagrams keep coming; select waits only when none is there.
  u_long nonBlocking = 1;
  ws.ioctl(s, FIONBIO, &nonBlocking);
  if (ws.bind(s, reinterpret_cast<const sockaddr*>(&address), length) == SOCKET_ERROR) {
    const int error = ws.lastError();
    ws.close(s);
    ::SetLastError(DWORD(error));
    return INVALID_SOCKET;
  }
  return s;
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
  receiver->sockets[0] = Bound(ws, AF_INET, port);
  const DWORD v4Error = ::GetLastError();
  receiver->sockets[1] = Bound(ws, AF_INET6, port);
  if (receiver->sockets[0] == INVALID_SOCKET && receiver->sockets[1] == INVALID_SOCKET) {
    delete receiver;
    ::SetLastError(v4Error);
    return 0;
  }
  return reinterpret_cast<Handle>(receiver);
}

namespace {

// A datagram waiting on one of the receiver's sockets; false when none waits. The socket
// that gave the last one is asked first: under a flood a failed read of the quiet one would
// cost as much as a datagram (a call into the Wine server, too, under Wine).
bool TakeWaiting(Winsock& ws, Receiver& receiver, std::string* data) {
  for (int tried = 0; tried < 2; ++tried) {
    const int which = receiver.next ^ tried;
    SOCKET s = receiver.sockets[which];
    if (s == INVALID_SOCKET) continue;
    int read =
        ws.recvFrom(s, receiver.buffer.data(), int(receiver.buffer.size()), 0, nullptr, nullptr);
    if (read == SOCKET_ERROR) continue;  // WSAEWOULDBLOCK: nothing there
    receiver.next = which;
    if (data != nullptr) data->assign(receiver.buffer.data(), std::size_t(read));
    return true;
  }
  return false;
}

}  // namespace

bool Win32System::ReceiveDatagram(Handle handle, std::uint32_t timeoutMs, std::string* data) {
  Winsock& ws = Sockets();
  auto* receiver = reinterpret_cast<Receiver*>(handle);
  if (!ws.ready || receiver == nullptr) return false;
  if (TakeWaiting(ws, *receiver, data)) return true;
  if (timeoutMs == 0) return false;
  fd_set ready;
  ready.fd_count = 0;
  for (SOCKET s : receiver->sockets)
    if (s != INVALID_SOCKET) ready.fd_array[ready.fd_count++] = s;
  timeval wait;
  wait.tv_sec = long(timeoutMs / 1000);
  wait.tv_usec = long(timeoutMs % 1000) * 1000;
  if (ws.select(0, &ready, nullptr, nullptr, &wait) <= 0) return false;
  return TakeWaiting(ws, *receiver, data);
}

void Win32System::CloseDatagramReceiver(Handle handle) {
  auto* receiver = reinterpret_cast<Receiver*>(handle);
  if (receiver == nullptr) return;
  for (SOCKET s : receiver->sockets)
    if (s != INVALID_SOCKET) Sockets().close(s);
  delete receiver;
}

}  // namespace os
