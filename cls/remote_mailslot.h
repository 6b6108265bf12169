// Status messages to a master setup or a status host (the message: cls/status_message.h).
//
// Transports: a host that is empty or names this computer is reached through the local
// mailslot, \\.\mailslot\SetupStatus, with the message at its full size. Another computer
// gets each message twice, cut to kRemoteMessageBytes: as a mailslot message to
// \\<host>\mailslot\SetupStatus (the way older monitors listen; it rides on NetBIOS
// datagrams, which current Windows turns off) and as one UDP datagram to the host's port
// (cls/status_udp.h). Sending never waits for an answer and never fails the launcher:
// nobody listening is not an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cls {

constexpr const char* kStatusMailslotName = "SetupStatus";
// The most a mailslot message to another computer may hold; a longer one is lost whole.
constexpr std::size_t kRemoteMessageBytes = 424;

class CRemoteMailslot {
 public:
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level);
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                         const std::string& text);
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                         const std::string& productCode, const std::string& text);
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                         const std::string& source, const std::string& text, std::uint32_t position,
                         std::uint32_t level2);

  // The mailslot path that a message for `host` is written to.
  static std::string SlotPathFor(const std::string& host);
};

}  // namespace cls
