/* The memory figures of the benchmark: starts a program as its parent, watches it with
 * GetProcessMemoryInfo until it ends, and prints what it used, so that the launcher and the
 * floor program are measured alike, as the same kind of Windows process, by the call a
 * Windows tool would use.
 *
 *   memwatch.exe PROGRAM [ARGS...]
 *
 * Prints one line, "private=<bytes> peak_working_set=<bytes> samples=<n>": the highest
 * private bytes seen (PagefileUsage, the commit charge: the private memory committed to the
 * process; Windows gives the same figure as PrivateUsage, which Wine leaves 0 for another
 * process) and the last peak working set (PeakWorkingSetSize, a high-water mark the system
 * keeps) read before the program ended; it samples every millisecond. Exits with the
 * program's exit code, 255 when it cannot start it.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>
/* windows.h first: psapi.h uses its types. */
#include <psapi.h>

#include "tests/e2e/tools/skip_word.h"

int main(void) {
  char* program = SkipWord(GetCommandLineA());
  if (*program == '\0') {
    fputs("usage: memwatch.exe PROGRAM [ARGS...]\n", stderr);
    return 255;
  }
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(NULL, program, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "memwatch: cannot start %s (error %lu)\n", program, GetLastError());
    return 255;
  }
  CloseHandle(process.hThread);

  SIZE_T privateBytes = 0;
  SIZE_T peakWorkingSet = 0;
  unsigned long samples = 0;
  do {
    PROCESS_MEMORY_COUNTERS counters;
    memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters)) {
      ++samples;
      if (counters.PagefileUsage > privateBytes) privateBytes = counters.PagefileUsage;
      if (counters.PeakWorkingSetSize > peakWorkingSet)
        peakWorkingSet = counters.PeakWorkingSetSize;
    }
  } while (WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT);

  DWORD code = 255;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  printf("private=%llu peak_working_set=%llu samples=%lu\n", (unsigned long long)privateBytes,
         (unsigned long long)peakWorkingSet, samples);
  return (int)code;
}
