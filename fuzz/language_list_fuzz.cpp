// The language dialog's list from any catalogue: a bounded list, only language numbers
// whose folders exist, and a first selection inside the list.
#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/setup_context.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "ui/language_dialog.h"

namespace {

constexpr const char* kCatalogue = "D:\\setupres.ini";
constexpr const char* kOther = "D:\\other.ini";

// The medium's folders and an empty catalogue, made once; each input starts from them and
// puts them back after it, so that writing the catalogue only replaces its bytes.
fuzz::FuzzMachine& Machine() {
  static fuzz::ScopedFuzzMachine* sim = nullptr;
  if (sim == nullptr) {
    sim = new fuzz::ScopedFuzzMachine;
    (*sim)->SetModuleFileName("D:\\setup.exe");
    for (const char* folder : {"D:\\1033", "D:\\1031", "D:\\1041", "D:\\a b", "D:\\x\\qn"})
      (*sim)->MakeDirectory(folder);
    (*sim)->WriteFileText(kCatalogue, "");
    (*sim)->WriteFileText(kOther, "");
    (*sim)->Checkpoint();
  }
  return **sim;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzMachine* sim = &Machine();
  sim->WriteFileText(kCatalogue, std::string(reinterpret_cast<const char*>(data), size));
  app::ResetContext();
  app::Ctx().setupDir = "D:\\";

  ui::CLanguageDlg dialog;
  dialog.m_strCatalogPath = kCatalogue;
  dialog.DoModal();
  fuzz::Require(dialog.m_aLanguageEntries.size() <= ui::kMostLanguageEntries);
  for (const std::string& entry : dialog.m_aLanguageEntries)
    fuzz::Require(entry.size() >= 5 && app::IsLanguageNumber(entry.substr(entry.size() - 4)));
  const std::vector<os::SimDialog> shown = sim->Dialogs();
  if (!shown.empty()) {
    int initial = shown.back().language.initialSelection;
    fuzz::Require(initial >= -1 && initial < static_cast<int>(dialog.m_aLanguageEntries.size()));
  }
  fuzz::Require(dialog.m_nSelected < static_cast<int>(dialog.m_aLanguageEntries.size()));
  // Everything the input allocated is let go within it, so that it frees what it allocated
  // (libFuzzer runs every input that does not a second time, to look for a leak): a
  // catalogue read many times has its index kept by the machine until another file is read,
  // and the machine keeps the catalogue, the dialog it showed and the context until reset.
  sim->ProfileString(kOther, "", "", "", 1);
  app::ResetContext();
  sim->Reset();
  return 0;
}
