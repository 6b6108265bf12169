// statusmon's reading of the status mailslot and port: datagrams of any bytes (cut at NULs
// into up to eight, the last keeping its NULs) read, applied to a small table, shown and
// written as JSON. A datagram may change its own computer's row only, the missing counts
// add up, and every output stays bounded, on one line and, for JSON, 7-bit. Whatever a
// datagram decodes to, cut for another computer, fits 424 bytes in code pages 1252 and 932
// and keeps its form, codes and numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "cls/remote_mailslot.h"
#include "fuzz/fuzz_input.h"
#include "os/sim/sim_machine.h"
#include "statusmon/datagram.h"
#include "statusmon/json_lines.h"
#include "statusmon/status_table.h"
#include "statusmon/table_view.h"

namespace {

bool OneJsonLine(const std::string& json) {
  for (unsigned char c : json)
    if (c < 0x20 || c >= 0x7f) return false;
  return json.size() >= 2 && json.front() == '{' && json.back() == '}';
}

// A numbered message of PC1 whose run and number the bytes choose.
std::string Numbered(const std::string& bytes) {
  std::uint32_t sequence = 1;
  for (std::size_t i = 0; i < bytes.size() && i < 2; ++i)
    sequence = sequence * 7 + static_cast<unsigned char>(bytes[i]) % 90;
  return "SETUPSTATUS\t2\tS\t5\t1\t\t\t\t0\t0\tPC1\t" + bytes.substr(0, 1) + "\t" +
         std::to_string(sequence);
}

void CheckCut(const statusmon::Datagram& d) {
  if (d.kind != statusmon::DatagramKind::kStatus) return;
  static os::ScopedSimMachine* sim = new os::ScopedSimMachine;
  for (std::uint32_t codePage : {1252u, 932u}) {
    (*sim)->SetCodePage(codePage);
    const std::string cut = cls::EncodeStatusToFit(d.message, cls::kRemoteMessageBytes);
    fuzz::Require(cut.size() <= cls::kRemoteMessageBytes);
    std::optional<cls::StatusMessage> back = cls::DecodeStatus(cut);
    fuzz::Require(back && back->form == d.message.form && back->code == d.message.code &&
                  back->level == d.message.level && back->sequence == d.message.sequence &&
                  d.message.text.compare(0, back->text.size(), back->text) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  statusmon::StatusTable table(4);
  table.Expect("PC1");
  std::uint64_t ms = 0;
  for (const std::string& bytes : fuzz::Split(data, size, 8)) {
    // Valid messages of the datagram's own, so that hostile ones meet rows to corrupt.
    for (const std::string& input :
         {bytes, "SETUPSTATUS\t1\tT\t5\t1\t\t\t" + bytes + "\t0\t0\tPC1", Numbered(bytes)}) {
      std::vector<std::uint64_t> before;
      for (const statusmon::Row& row : table.rows()) before.push_back(row.messages);
      statusmon::Datagram d = statusmon::ReadDatagram(input);
      statusmon::Arrival at;
      at.ms = ms += 700;
      const statusmon::Row* changed = table.Apply(d, at);
      fuzz::Require(d.kind == statusmon::DatagramKind::kStatus || changed == nullptr);
      fuzz::Require(table.rows().size() <= 4 && table.rows().size() >= before.size());
      for (std::size_t i = 0; i < before.size(); ++i) {
        const statusmon::Row& row = table.rows()[i];
        fuzz::Require(row.messages == before[i] + (&row == changed ? 1 : 0));
      }
      std::size_t counted = 0;
      for (std::size_t n : table.summary().byState) counted += n;
      fuzz::Require(counted == table.rows().size());
      std::uint64_t missing = 0;
      std::size_t incomplete = 0;
      for (const statusmon::Row& row : table.rows()) {
        missing += row.missing;
        incomplete += row.missing != 0 ? 1 : 0;
        fuzz::Require(row.runs.size() <= statusmon::kRunsKept);
      }
      fuzz::Require(missing == table.summary().missing && incomplete == table.summary().incomplete);
      CheckCut(d);
      for (const statusmon::Row& row : table.rows())
        fuzz::Require(row.computer.size() <= statusmon::kMaxComputerName &&
                      row.text.size() <= statusmon::kMaxRowText &&
                      row.product.size() <= statusmon::kMaxRowText);

      fuzz::Require(OneJsonLine(statusmon::MessageJson(d, at)));
      fuzz::Require(statusmon::DescribeDatagram(d).find_first_of("\r\n") == std::string::npos);
    }
  }
  fuzz::Require(OneJsonLine(statusmon::SummaryJson(table)));
  statusmon::ViewSize view{40, 9};
  std::vector<std::string> lines = statusmon::RenderTable(table, ms + 5000, "title", view);
  fuzz::Require(lines.size() <= view.height);
  for (const std::string& line : lines)
    fuzz::Require(line.size() <= view.width && line.find_first_of("\r\n") == std::string::npos);
  return 0;
}
