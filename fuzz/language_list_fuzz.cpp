// The language dialog's list from any catalogue: a bounded list, only language numbers
// whose folders exist, and a first selection inside the list.
#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/setup_context.h"
#include "fuzz/fuzz_input.h"
#include "os/sim/sim_machine.h"
#include "ui/language_dialog.h"

namespace {

constexpr const char* kOther = "D:\\other.ini";

// The medium's folders, made once; each input starts from them on a reset machine.
os::SimMachine& Machine() {
  static os::ScopedSimMachine* sim = nullptr;
  if (sim == nullptr) {
    sim = new os::ScopedSimMachine;
    (*sim)->SetModuleFileName("D:\\setup.exe");
    for (const char* folder : {"D:\\1033", "D:\\1031", "D:\\1041", "D:\\a b", "D:\\x\\qn"})
      (*sim)->MakeDirectory(folder);
    (*sim)->WriteFileText(kOther, "");
    (*sim)->Checkpoint();
  }
  (*sim)->Reset();
  return **sim;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  os::SimMachine* sim = &Machine();
  sim->WriteFileText("D:\\setupres.ini", std::string(reinterpret_cast<const char*>(data), size));
  app::ResetContext();
  app::Ctx().setupDir = "D:\\";

  ui::CLanguageDlg dialog;
  dialog.m_strCatalogPath = "D:\\setupres.ini";
  dialog.DoModal();
  fuzz::Require(dialog.m_aLanguageEntries.size() <= ui::kMostLanguageEntries);
  for (const std::string& entry : dialog.m_aLanguageEntries)
    fuzz::Require(entry.size() >= 5 && app::IsLanguageNumber(entry.substr(entry.size() - 4)));
  if (!sim->Dialogs().empty()) {
    int initial = sim->Dialogs().back().language.initialSelection;
    fuzz::Require(initial >= -1 && initial < static_cast<int>(dialog.m_aLanguageEntries.size()));
  }
  fuzz::Require(dialog.m_nSelected < static_cast<int>(dialog.m_aLanguageEntries.size()));
  // A catalogue read many times has its sections kept by the machine until another file is
  // read: reading one here lets them go within this input, so that the input frees what it
  // allocated (libFuzzer runs every input that does not a second time, to look for a leak).
  sim->ProfileString(kOther, "", "", "", 1);
  app::ResetContext();
  return 0;
}
