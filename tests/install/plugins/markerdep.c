/* A stand-in for a system DLL, built as dwmapi.dll, that withmarker.dll imports: it lies
 * beside the plug-in and writes "<its own path>.loaded" when a process loads it. */
#include "../../e2e/tools/planted.c"

__declspec(dllexport) LONG PluginDependencyAnswer(LONG answer) { return answer; }
