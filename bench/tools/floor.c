/* The floor of the hand-off benchmark: the least any launcher with a window pays to hand
 * over to an installer. Creates one hidden window, starts the command line given as its
 * arguments the way setup.exe starts the installer (detached, handles inherited), waits for
 * it and exits with its exit code.
 *
 *   floor.exe [--thread] PROGRAM [ARGS...]
 *
 * --thread: starts and waits for the program from a second thread, as the launcher's
 * install worker does, while the first waits for that thread. Only the memory figures use
 * it, for information: what one more thread costs the process on the system measured
 * (under Wine, each thread's stack pages), beside the launcher's figure.
 */
#include <string.h>
#include <windows.h>

#include "tests/e2e/tools/skip_word.h"

static HWND CreateHiddenWindow(HINSTANCE instance) {
  WNDCLASSA windowClass;
  memset(&windowClass, 0, sizeof windowClass);
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "BenchFloor";
  if (!RegisterClassA(&windowClass)) return NULL;
  return CreateWindowA("BenchFloor", "Floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, instance, NULL);
}

/* Starts the command line and waits for it: its exit code, 3 when it cannot start. */
static DWORD RunAndWait(char* program) {
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(NULL, program, NULL, NULL, TRUE, DETACHED_PROCESS, NULL, NULL, &startup,
                      &process))
    return 3;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code;
}

static DWORD WINAPI RunAndWaitThread(void* program) { return RunAndWait((char*)program); }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)previous;
  (void)commandLine;
  (void)show;
  HWND window = CreateHiddenWindow(instance);
  if (window == NULL) return 2;

  char* program = SkipWord(GetCommandLineA());
  DWORD code;
  if (strncmp(program, "--thread ", 9) == 0) {
    HANDLE thread = CreateThread(NULL, 0, RunAndWaitThread, SkipWord(program), 0, NULL);
    if (thread == NULL) return 4;
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
  } else {
    code = RunAndWait(program);
  }
  DestroyWindow(window);
  return (int)code;
}
