/* Starts the command line given as its arguments, waits for it and prints its full 32-bit
 * exit code as "exit=<code>" (Wine hands Linux only the low 8 bits of a Windows exit code).
 *
 *   runexit.exe [--unseen] [--timeout MS] PROGRAM [ARGS...]
 *
 * With --timeout, a program still running after MS is terminated and "timeout" printed.
 * With --unseen, the program runs on a window station of its own that no one sees, as a
 * service or a deployment agent running as SYSTEM starts a program in session 0: the
 * station is made without WSF_VISIBLE and the program's desktop is "<station>\Default"; a
 * box shown there waits for ever.
 * Exit code: 0 when the program ran to its end, 2 when it (or its station) could not be
 * started, 3 on time-out.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "tests/e2e/tools/skip_word.h"

/* A window station no one sees, with a desktop "Default"; its name goes to `desktop` as
 * "<station>\Default". 0 when it cannot be made. */
static int MakeUnseenDesktop(char* desktop, size_t size) {
  char station[64];
  snprintf(station, sizeof station, "e2e-unseen-%lu", (unsigned long)GetCurrentProcessId());
  HWINSTA winsta = CreateWindowStationA(station, 0, WINSTA_ALL_ACCESS, NULL);
  if (winsta == NULL) return 0;
  USEROBJECTFLAGS flags;
  memset(&flags, 0, sizeof flags);
  GetUserObjectInformationA(winsta, UOI_FLAGS, &flags, sizeof flags, NULL);
  if (flags.dwFlags & WSF_VISIBLE) {
    flags.dwFlags &= ~WSF_VISIBLE;
    SetUserObjectInformationA(winsta, UOI_FLAGS, &flags, sizeof flags);
  }
  /* The desktop is made on the new station: switch to it for the call, then back. */
  HWINSTA own = GetProcessWindowStation();
  SetProcessWindowStation(winsta);
  HDESK desk = CreateDesktopA("Default", NULL, NULL, 0, GENERIC_ALL, NULL);
  SetProcessWindowStation(own);
  if (desk == NULL) return 0;
  snprintf(desktop, size, "%s\\Default", station);
  return 1; /* both stay open until the process ends */
}

int main(void) {
  char* rest = SkipWord(GetCommandLineA());
  DWORD timeoutMs = INFINITE;
  int unseen = 0;
  if (strncmp(rest, "--unseen ", 9) == 0) {
    unseen = 1;
    for (rest += 9; *rest == ' ' || *rest == '\t';) ++rest;
  }
  if (strncmp(rest, "--timeout ", 10) == 0) {
    timeoutMs = (DWORD)strtoul(rest + 10, NULL, 10);
    rest = SkipWord(rest + 10);
  }
  if (*rest == '\0') {
    fprintf(stderr, "usage: runexit [--unseen] [--timeout MS] PROGRAM [ARGS...]\n");
    return 2;
  }

  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  char desktop[128];
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (unseen) {
    if (!MakeUnseenDesktop(desktop, sizeof desktop)) {
      fprintf(stderr, "runexit: cannot make the unseen station: error %lu\n",
              (unsigned long)GetLastError());
      return 2;
    }
    startup.lpDesktop = desktop;
  }
  if (!CreateProcessA(NULL, rest, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "runexit: cannot start %s: error %lu\n", rest, (unsigned long)GetLastError());
    return 2;
  }
  CloseHandle(process.hThread);

  if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    printf("timeout\n");
    fflush(stdout);
    return 3;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  printf("exit=%lu\n", (unsigned long)code);
  fflush(stdout);
  return 0;
}
