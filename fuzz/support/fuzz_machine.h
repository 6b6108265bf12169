// The simulated machine as the fuzz targets use it: configured once, saved, and put back
// after each input at little cost; and a profile file read hundreds of times an input (a
// catalogue) answered from what it keeps. None of this is Windows': the machine of the
// tests and setupsim (os/sim/sim_machine.h) carries none of it, and answers every read
// as this one does (tests/fuzz_support/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/sim/sim_machine.h"

namespace os::sim {
struct SimSnapshot;
}

namespace fuzz {

class FuzzMachine : public os::SimMachine {
 public:
  FuzzMachine();
  ~FuzzMachine() override;

  // Checkpoint saves the whole machine (facts, files, registry, environment, clock,
  // records, queued answers); Reset puts it back as saved, however the code run since
  // changed it. A fuzz target configures a machine once, takes a checkpoint and resets per
  // input: the reset copies only what changed, so it costs little. Both are for a machine
  // at rest: a checkpoint with an open handle, registry key, library or window, or a thread
  // still waiting, throws std::logic_error, as does Reset without a checkpoint.
  void Checkpoint();
  void Reset();

  // As the machine reads them, with two things kept per thread: the file the last two
  // names that do not depend on the current folder found, until a name is next added to or
  // taken from the machine's files; and, for a file read again at once, an index of its
  // text (os/sim/profile_text.h's ProfileIndex), which answers as a reading of the text.
  std::string ProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue,
                            std::size_t bufferSize) override;
  std::int32_t ProfileInt(const std::string& file, const std::string& section,
                          const std::string& key, std::int32_t defaultValue) override;

 private:
  std::shared_ptr<const os::sim::SimSnapshot> checkpoint_;  // what Reset puts back
};

// Installs a fuzzing machine as both ports for the life of the object.
class ScopedFuzzMachine {
 public:
  ScopedFuzzMachine();
  ~ScopedFuzzMachine();
  FuzzMachine& operator*() { return *machine_; }
  FuzzMachine* operator->() { return machine_.get(); }

 private:
  std::unique_ptr<FuzzMachine> machine_;
  os::System* previous_;
  os::UiPort* previousUi_;
};

}  // namespace fuzz
