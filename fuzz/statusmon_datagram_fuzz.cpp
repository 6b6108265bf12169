// statusmon's reading of one datagram of any bytes (NULs included), as it arrives and as
// the text of a valid message of its own: the JSON line stays on one line and 7-bit, the
// line shown to a person on one line. Whatever a datagram decodes to, cut for another
// computer, fits 424 bytes in code pages 1252 and 932 and keeps its form, codes and numbers.
// The same bytes as a line of a collector's file (statusmon --from) and as a network of
// --allow are read without harm.
#include <cstdint>
#include <optional>
#include <string>

#include "cls/remote_mailslot.h"
#include "cls/status_message.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "statusmon/collected.h"
#include "statusmon/datagram.h"
#include "statusmon/json_lines.h"
#include "statusmon/networks.h"

namespace {

void CheckCut(const statusmon::Datagram& d) {
  if (d.kind != statusmon::DatagramKind::kStatus) return;
  static fuzz::ScopedFuzzMachine* sim = new fuzz::ScopedFuzzMachine;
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
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const statusmon::Collected collected = statusmon::ReadCollectedLine(bytes, {});
  statusmon::Arrival at;
  at.ms = size;
  at.from = collected.from;
  if (std::optional<statusmon::Network> network = statusmon::ParseNetwork(bytes))
    statusmon::Contains(*network, collected.from);
  for (const std::string& input :
       {bytes, "SETUPSTATUS\t1\tT\t5\t1\t\t\t" + bytes + "\t0\t0\tPC1", collected.data}) {
    statusmon::Datagram d = statusmon::ReadDatagram(input);
    fuzz::Require(d.size == input.size());
    fuzz::Require(fuzz::OneJsonLine(statusmon::MessageJson(d, at)));
    const std::string line = statusmon::DescribeDatagram(d);
    fuzz::Require(line.find_first_of("\r\n") == std::string::npos);
    for (char c : line)
      fuzz::Require(static_cast<unsigned char>(c) < 0x80 || static_cast<unsigned char>(c) > 0x9f);
    CheckCut(d);
  }
  return 0;
}
