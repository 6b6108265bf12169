// Splits a fuzzer's bytes into texts, so that one input can feed several arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

// The input cut at NUL bytes into at most `count` texts (the last keeps any further NULs);
// missing texts are empty.
inline std::vector<std::string> Split(const std::uint8_t* data, std::size_t size,
                                      std::size_t count) {
  std::vector<std::string> parts(count);
  const char* start = reinterpret_cast<const char*>(data);
  const char* const end = start + size;
  for (std::size_t i = 0; i < count; ++i) {
    const void* nul = i + 1 < count && start != end ? std::memchr(start, 0, end - start) : nullptr;
    if (nul == nullptr) {
      parts[i].assign(start, end);
      break;
    }
    parts[i].assign(start, static_cast<const char*>(nul));
    start = static_cast<const char*>(nul) + 1;
  }
  return parts;
}

// The texts the input holds: cut at NUL bytes, at most `most` of them (the last keeps any
// further NULs), so that a short input costs one text's work and not `most`.
inline std::vector<std::string> SplitPresent(const std::uint8_t* data, std::size_t size,
                                             std::size_t most) {
  std::size_t nuls = 0;
  for (std::size_t i = 0; i < size && nuls + 1 < most; ++i) nuls += data[i] == 0 ? 1 : 0;
  return Split(data, size, nuls + 1);
}

// One JSON object on one line of 7-bit printable characters.
inline bool OneJsonLine(const std::string& json) {
  for (unsigned char c : json)
    if (c < 0x20 || c >= 0x7f) return false;
  return json.size() >= 2 && json.front() == '{' && json.back() == '}';
}

// Whether `part` is `whole` with some of its bytes taken out.
inline bool IsTakenFrom(const std::string& part, const std::string& whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

// A broken invariant is a finding: abort so the fuzzer keeps the input.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzz
