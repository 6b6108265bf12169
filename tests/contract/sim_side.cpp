// The contract suite's side on the simulated machine: a fresh machine for every case.
#include <map>
#include <memory>

#include "os/sim/sim_machine.h"
#include "tests/contract/contract_side.h"

namespace contract {
namespace {

// The constructor makes the scratch folder on the machine this side owns before any case runs.
class SimSide : public Side {
 public:
  SimSide() { machine_->MakeDirectory(kScratch); }
  os::System& Port() override { return *machine_; }
  std::string ScratchFolder() override { return kScratch; }
  void MakeProgram(const std::string& path, std::uint32_t exitCode) override {
    // The registered program writes the marker into its working folder and then exits with the
    // captured code. It adds a backslash unless the folder already ends with one, so an empty
    // folder gives a bare backslash before the marker.
    machine_->RegisterProgram(path, [exitCode](os::SimMachine& machine, const os::SimLaunch& run) {
      std::string folder = run.workDir;
      if (folder.empty() || folder.back() != '\\') folder += '\\';
      machine.WriteFileText(folder + kProgramMarker, "ran");
      return exitCode;
    });
  }
  void UseTwoRegistryViews() override { machine_->Set64BitWindows(true); }
  // Answers true without looking at what the machine did.
  bool MakeHardLink(const std::string& existing, const std::string& link) override {
    machine_->MakeHardLink(existing, link);
    return true;
  }
  // Always a real junction, so the tests' Wine branch is never taken on this side.
  FolderLink MakeFolderLink(const std::string& link, const std::string& target) override {
    machine_->MakeJunction(link, target);
    return FolderLink::kJunction;
  }

 private:
  static constexpr const char* kScratch = "C:\\TEMP\\contract";
  os::ScopedSimMachine machine_;
};

}  // namespace

std::unique_ptr<Side> NewSide() { return std::make_unique<SimSide>(); }

}  // namespace contract
