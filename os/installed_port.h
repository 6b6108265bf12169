// The implementation of a port interface that the program installed: the Win32 one at
// start, or a test's simulated machine for its duration. One slot per interface.
#pragma once

#include <cstdlib>

namespace os {

template <typename Port>
class InstalledPort {
 public:
  static Port& Get() {
    if (slot_ == nullptr) std::abort();  // a program or test forgot to install its port
    return *slot_;
  }
  static void Set(Port* port) { slot_ = port; }
  static Port* Current() { return slot_; }

 private:
  static inline Port* slot_ = nullptr;
};

}  // namespace os
