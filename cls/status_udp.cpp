/*
 * Splits a status host's text into a computer name and a UDP port, and sends one datagram there;
 * the mailslot sender uses this for each message to another computer.
 */
#include "cls/status_udp.h"

#include <algorithm>

#include "os/system.h"

namespace cls {

namespace {

// A port: at most ten decimal digits, nothing else, of a value from 1 to 65535.
bool ParsePort(const std::string& text, std::uint16_t* port) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
  }
  if (v < 1 || v > 65535) return false;
  *port = std::uint16_t(v);
  return true;
}

}  // namespace

StatusHost SplitStatusHost(const std::string& host) {
  StatusHost split;
  split.name = host;
  std::string port;
  // Bracketed form, as an IPv6 address needs: "[::1]:9000" gives the name "::1" and the port
  // "9000"; without a closing bracket the whole text stays the name.
  if (!host.empty() && host[0] == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string::npos) return split;
    split.name = host.substr(1, close - 1);
    if (host.compare(close + 1, 1, ":") == 0) port = host.substr(close + 2);
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    const std::size_t colon = host.find(':');
    split.name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  std::uint16_t number = 0;
  // A missing or invalid port leaves split.port as StatusHost initialises it.
  if (ParsePort(port, &number)) split.port = number;
  return split;
}

void SendStatusDatagram(const StatusHost& host, const std::string& data) {
  os::sys().SendDatagram(host.name, host.port, data);
}

}  // namespace cls
