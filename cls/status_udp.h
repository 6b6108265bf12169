// The status message's UDP transport: a status host on another computer gets each message
// as one UDP datagram to its port (kStatusUdpPort unless the host is named "HOST:PORT").
// Sending never waits for an answer and never fails the launcher: nobody listening is not
// an error.
#pragma once

#include <cstdint>
#include <string>

namespace cls {

// The UDP port a status host listens on unless its name gives another.
constexpr std::uint16_t kStatusUdpPort = 52431;

// A status host as /r<host> or HOST.INI name it: "NAME", "NAME:PORT", "[IPv6]:PORT" or a
// bare IPv6 address. A port that is not a number from 1 to 65535 leaves the default.
struct StatusHost {
  std::string name;
  std::uint16_t port = kStatusUdpPort;
};
StatusHost SplitStatusHost(const std::string& host);

// Sends an encoded status message to the host's port, as one datagram.
void SendStatusDatagram(const StatusHost& host, const std::string& data);

}  // namespace cls
