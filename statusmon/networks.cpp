/*
 * Turns address text into a Network of sixteen bytes and a prefix length: IPv4 as four dotted
 * decimals in the first four bytes, IPv6 as eight hex groups with at most one "::". ParseNetwork
 * reads an optional "/prefix" after the address, and Contains parses a sender's address and
 * compares it bit by bit against a network's leading prefix bits.
 */
#include "statusmon/networks.h"

#include <vector>

namespace statusmon {

namespace {

// A decimal of at most `digits` digits up to `max`.
bool Decimal(const std::string& text, unsigned max, unsigned* value) {
  // At most three digits, so stoul cannot overflow, and "0032" is refused.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = unsigned(std::stoul(text));
  return *value <= max;
}

bool ParseV4(const std::string& text, std::uint8_t* bytes) {
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = text.find('.', start);
    // Exactly three dots: "1.2.3" fails at the third part, and "1.2.3.4.5" at the fourth.
    if ((dot == std::string::npos) != (i == 3)) return false;
    unsigned part = 0;
    if (!Decimal(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start),
                 255, &part))
      return false;
    bytes[i] = std::uint8_t(part);
    start = dot + 1;
  }
  return true;
}

// Groups of up to four hex digits, written as in RFC 4291 (one "::" for a run of zeros).
bool ParseGroups(const std::string& text, std::vector<unsigned>* groups) {
  // An empty side of "::" gives no groups, as the head of "::1" does.
  if (text.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string group =
        text.substr(start, colon == std::string::npos ? colon : colon - start);
    // An empty group refuses a stray colon, such as the trailing one in "fd00:".
    if (group.empty() || group.size() > 4 ||
        group.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return false;
    groups->push_back(unsigned(std::stoul(group, nullptr, 16)));
    if (colon == std::string::npos) return true;
    start = colon + 1;
  }
}

bool ParseV6(const std::string& text, std::uint8_t* bytes) {
  if (text.size() > 45) return false;
  std::vector<unsigned> head, tail;
  const std::size_t gap = text.find("::");
  if (gap == std::string::npos) {
    if (!ParseGroups(text, &head) || head.size() != 8) return false;
  } else {
    if (text.find("::", gap + 1) != std::string::npos) return false;
    // The "::" stands for at least one zero group, so both sides together hold seven at most.
    if (!ParseGroups(text.substr(0, gap), &head) || !ParseGroups(text.substr(gap + 2), &tail) ||
        head.size() + tail.size() > 7)
      return false;
  }
  std::vector<unsigned> all = head;
  // For "fd00::5", head {fd00} is padded with zeros to seven groups, and tail {5} makes eight.
  all.resize(8 - tail.size(), 0);
  all.insert(all.end(), tail.begin(), tail.end());
  for (int i = 0; i < 8; ++i) {
    bytes[2 * i] = std::uint8_t(all[i] >> 8);
    bytes[2 * i + 1] = std::uint8_t(all[i] & 0xff);
  }
  return true;
}

}  // namespace

std::optional<Network> ParseAddress(const std::string& text) {
  Network n;
  if (ParseV4(text, n.bytes.data())) {
    n.prefix = 32;
    return n;
  }
  if (text.find(':') != std::string::npos && ParseV6(text, n.bytes.data())) {
    n.v6 = true;
    n.prefix = 128;
    return n;
  }
  return std::nullopt;
}

std::optional<Network> ParseNetwork(const std::string& text) {
  const std::size_t slash = text.find('/');
  std::optional<Network> n = ParseAddress(text.substr(0, slash));
  // Without a slash the address keeps its full prefix, 32 or 128.
  if (!n || slash == std::string::npos) return n;
  unsigned prefix = 0;
  if (!Decimal(text.substr(slash + 1), n->v6 ? 128 : 32, &prefix)) return std::nullopt;
  n->prefix = prefix;
  return n;
}

bool Contains(const Network& network, const std::string& address) {
  std::optional<Network> a = ParseAddress(address);
  // An address never matches a network of the other family.
  if (!a || a->v6 != network.v6) return false;
  // A prefix of 12 compares all of byte 0 and the top four bits of byte 1, and a prefix of 0
  // matches every address of the family.
  for (unsigned bit = 0; bit < network.prefix; ++bit) {
    const unsigned mask = 0x80u >> (bit % 8);
    if ((a->bytes[bit / 8] & mask) != (network.bytes[bit / 8] & mask)) return false;
  }
  return true;
}

}  // namespace statusmon
