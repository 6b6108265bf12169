// statusmon's reading of one datagram of any bytes (NULs included), as it arrives and as
// the text of a valid message of its own: the JSON line stays on one line and 7-bit, the
// line shown to a person on one line.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "statusmon/datagram.h"
#include "statusmon/json_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  statusmon::Arrival at;
  at.ms = size;
  for (const std::string& input :
       {bytes, "SETUPSTATUS\t1\tT\t5\t1\t\t\t" + bytes + "\t0\t0\tPC1"}) {
    statusmon::Datagram d = statusmon::ReadDatagram(input);
    fuzz::Require(d.size == input.size());
    fuzz::Require(fuzz::OneJsonLine(statusmon::MessageJson(d, at)));
    fuzz::Require(statusmon::DescribeDatagram(d).find_first_of("\r\n") == std::string::npos);
  }
  return 0;
}
