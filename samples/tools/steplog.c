/* A pre- or post-install command of the sample medium: appends its argument, the time and
 * what it reads in %TEMP%\setup.icf (the install configuration file of an interactive run,
 * where the medium's programs find it) to %TEMP%\sample-steps.log, so the demo can show that
 * the launcher ran it. It waits a second so that the wait box of its Message text is seen. */
#include <stdio.h>
#include <windows.h>

/* The arguments after the program name, skipped as Windows does. The runtime's own argument
 * text ends the name at the first byte above 0x7F, so a medium in "C:\Müller\" would log
 * part of its path. */
static const char* Arguments(void) {
  const char* p = GetCommandLineA();
  if (*p == '"') {
    for (++p; *p != '\0' && *p != '"'; p = CharNextA(p)) {
    }
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && *p != ' ' && *p != '\t') p = CharNextA(p);
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  const char* args = Arguments();
  char path[MAX_PATH];
  DWORD n = GetTempPathA(sizeof path - 20, path);
  if (n == 0 || n >= sizeof path - 20) return 1;
  char icf[MAX_PATH];
  lstrcpyA(icf, path);
  lstrcatA(icf, "setup.icf");
  char language[32];
  GetPrivateProfileStringA("Install", "LanguageID", "(none)", language, sizeof language, icf);
  lstrcatA(path, "sample-steps.log");
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILE* f = fopen(path, "ab");
  if (f == NULL) return 1;
  fprintf(f, "%02u:%02u:%02u steplog %s; %%TEMP%%\\setup.icf LanguageID=%s\r\n", now.wHour,
          now.wMinute, now.wSecond, args, language);
  fclose(f);
  Sleep(1000);
  return 0;
}
