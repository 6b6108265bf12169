/* Runs a console program in a console of its own and, once it has ended, writes what that
 * console's window shows to a text file: how statusmon.exe's live table looks to an
 * operator, captured where no person watches.
 *
 *   consolecap.exe OUTFILE COLUMNS ROWS COMMAND-LINE
 *
 * Prints "exit=<the program's exit code>"; exit code 0 when it ran and the capture was
 * written, 1 otherwise.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: consolecap OUTFILE COLUMNS ROWS COMMAND-LINE\n");
    return 1;
  }
  SHORT columns = (SHORT)atoi(argv[2]), rows = (SHORT)atoi(argv[3]);
  FILE* out = fopen(argv[1], "wb");
  if (out == NULL || columns <= 0 || rows <= 0) return 1;

  /* A console of our own, which the program inherits; its errors still go where ours do. */
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  FreeConsole();
  if (!AllocConsole()) {
    fprintf(stderr, "consolecap: no console: error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  /* The buffer may never be smaller than the window: grow it, size the window, then fit
   * the buffer to the window. */
  CONSOLE_SCREEN_BUFFER_INFO first;
  GetConsoleScreenBufferInfo(screen, &first);
  COORD room = {first.dwSize.X > columns ? first.dwSize.X : columns,
                first.dwSize.Y > rows ? first.dwSize.Y : rows};
  COORD size = {columns, rows};
  SMALL_RECT window = {0, 0, (SHORT)(columns - 1), (SHORT)(rows - 1)};
  SetConsoleScreenBufferSize(screen, room);
  SetConsoleWindowInfo(screen, TRUE, &window);
  SetConsoleScreenBufferSize(screen, size);

  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  startup.hStdOutput = screen;
  startup.hStdError = errors;
  SetHandleInformation(screen, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetHandleInformation(startup.hStdInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetHandleInformation(errors, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  if (!CreateProcessA(NULL, argv[4], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "consolecap: cannot start %s: error %lu\n", argv[4],
            (unsigned long)GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);

  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return 1;
  char* line = (char*)malloc((size_t)columns + 1);
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    COORD at = {info.srWindow.Left, row};
    DWORD read = 0, width = (DWORD)(info.srWindow.Right - info.srWindow.Left + 1);
    if (width > (DWORD)columns) width = (DWORD)columns;
    if (!ReadConsoleOutputCharacterA(screen, line, width, at, &read)) read = 0;
    while (read > 0 && line[read - 1] == ' ') --read;
    fwrite(line, 1, read, out);
    fputs("\n", out);
  }
  fclose(out);
  printf("exit=%lu\n", (unsigned long)code);
  return 0;
}
