/* One sender of the status monitor's benchmark: writes status messages to a mailslot as
 * fast as it can, in the layout that setup.exe sends (cls/remote_mailslot.h), from NAMES
 * invented computers PREFIX<FIRST>... in turn, ROUNDS times: "installer started" in every
 * round but the last, "installed" in the last.
 *
 *   statusflood.exe SLOT PREFIX FIRST NAMES ROUNDS
 *
 * Prints "sent=<n> failed=<n> ms=<elapsed>"; exit code 0 when every message was written.
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: statusflood SLOT PREFIX FIRST NAMES ROUNDS\n");
    return 2;
  }
  const char* prefix = argv[2];
  unsigned long first = strtoul(argv[3], NULL, 10), names = strtoul(argv[4], NULL, 10),
                rounds = strtoul(argv[5], NULL, 10);
  HANDLE slot = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (slot == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "statusflood: cannot open %s: error %lu\n", argv[1],
            (unsigned long)GetLastError());
    return 1;
  }
  unsigned long sent = 0, failed = 0;
  DWORD started = GetTickCount();
  for (unsigned long round = 0; round < rounds; ++round) {
    int last = round + 1 == rounds;
    for (unsigned long i = 0; i < names; ++i) {
      char message[256];
      int size =
          _snprintf(message, sizeof message, "SETUPSTATUS\t1\tS\t%d\t%d\t\t\t\t0\t0\t%s%05lu",
                    last ? 4 : 5, last ? 2 : 1, prefix, first + i);
      DWORD written = 0;
      if (size > 0 && WriteFile(slot, message, (DWORD)size, &written, NULL))
        ++sent;
      else
        ++failed;
    }
  }
  DWORD elapsed = GetTickCount() - started;
  CloseHandle(slot);
  printf("sent=%lu failed=%lu ms=%lu\n", sent, failed, (unsigned long)elapsed);
  return failed == 0 ? 0 : 1;
}
