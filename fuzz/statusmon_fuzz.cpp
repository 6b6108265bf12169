// statusmon's table under the status mailslot and port: datagrams of any bytes (cut at NULs
// into as many as the input holds, up to eight, the last keeping its NULs) read and applied
// to a small table, which is then summed up as JSON and shown. The bytes choose whether a
// datagram came by mailslot or from one of two addresses. A datagram may change its own
// computer's row only (its count of messages only when the table took it), the missing
// counts add up, and every output stays bounded, on one line and, for JSON, 7-bit. (One datagram's
// own JSON, description and cut to fit another computer: statusmon_datagram_fuzz.cpp.)
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "statusmon/datagram.h"
#include "statusmon/json_lines.h"
#include "statusmon/status_table.h"
#include "statusmon/table_view.h"

namespace {

// A numbered message of PC1 whose run and number the bytes choose.
void Numbered(const std::string& bytes, std::string& numbered) {
  std::uint32_t sequence = 1;
  for (std::size_t i = 0; i < bytes.size() && i < 2; ++i)
    sequence = sequence * 7 + static_cast<unsigned char>(bytes[i]) % 90;
  numbered = "SETUPSTATUS\t2\tS\t5\t1\t\t\t\t0\t0\tPC1\t";
  numbered.append(bytes, 0, 1);
  numbered += '\t';
  numbered += std::to_string(sequence);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  statusmon::StatusTable table(4);
  table.Expect("PC1");
  std::uint64_t ms = 0;
  std::vector<std::uint64_t> before;
  before.reserve(4);
  std::string wrapped, numbered;  // one buffer each for every datagram
  numbered.reserve(48);           // the longest numbered message
  for (const std::string& bytes : fuzz::SplitPresent(data, size, 8)) {
    // Valid messages of the datagram's own, so that hostile ones meet rows to corrupt.
    wrapped = "SETUPSTATUS\t1\tT\t5\t1\t\t\t";
    wrapped += bytes;
    wrapped += "\t0\t0\tPC1";
    Numbered(bytes, numbered);
    const std::string* const inputs[] = {&bytes, &wrapped, &numbered};
    for (const std::string* input : inputs) {
      before.clear();
      for (const statusmon::Row& row : table.rows()) before.push_back(row.messages);
      statusmon::Datagram d = statusmon::ReadDatagram(*input);
      statusmon::Arrival at;
      at.ms = ms += 700;
      const unsigned char choice = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back());
      at.from = choice % 3 == 0 ? "" : choice % 3 == 1 ? "10.0.0.1" : "fd00::2";
      const statusmon::Row* changed = table.Apply(d, at);
      const bool taken = table.lastFate() == statusmon::Fate::kTaken;
      fuzz::Require(d.kind == statusmon::DatagramKind::kStatus || changed == nullptr);
      fuzz::Require(table.rows().size() <= 4 && table.rows().size() >= before.size());
      for (std::size_t i = 0; i < before.size(); ++i) {
        const statusmon::Row& row = table.rows()[i];
        fuzz::Require(row.messages == before[i] + (&row == changed && taken ? 1 : 0));
      }
      fuzz::Require(table.summary().secondAddress <= table.rows().size());
      std::size_t counted = 0;
      for (std::size_t n : table.summary().byState) counted += n;
      fuzz::Require(counted == table.rows().size());
      std::uint64_t missing = 0;
      std::size_t incomplete = 0;
      for (const statusmon::Row& row : table.rows()) {
        missing += row.missing;
        incomplete += row.missing != 0 ? 1 : 0;
        fuzz::Require(row.runs.size() <= statusmon::kRunsKept);
        fuzz::Require(row.computer.size() <= statusmon::kMaxComputerName &&
                      row.text.size() <= statusmon::kMaxRowText &&
                      row.product.size() <= statusmon::kMaxRowText);
      }
      fuzz::Require(missing == table.summary().missing && incomplete == table.summary().incomplete);
    }
  }
  fuzz::Require(fuzz::OneJsonLine(statusmon::SummaryJson(table)));
  statusmon::ViewSize view{40, 9};
  std::vector<std::string> lines = statusmon::RenderTable(table, ms + 5000, "title", view, 3000);
  fuzz::Require(lines.size() <= view.height);
  for (const std::string& line : lines)
    fuzz::Require(line.size() <= view.width && line.find('\r') == std::string::npos &&
                  line.find('\n') == std::string::npos);
  return 0;
}
