// The networks a push's datagrams may come from (--allow ADDRESS/PREFIX), and the test of a
// sender's address against them. Addresses are text as the port gives them: "192.0.2.7",
// "fd00::5".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace statusmon {

struct Network {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
  unsigned prefix = 0;                   // leading bits that must match
};

// "10.1.0.0/16", "fd00::/8", or one address ("192.0.2.7": all its bits); nullopt for
// anything else.
std::optional<Network> ParseNetwork(const std::string& text);
// An address as a network of all its bits; nullopt when the text is no address.
std::optional<Network> ParseAddress(const std::string& text);
bool Contains(const Network& network, const std::string& address);

}  // namespace statusmon
