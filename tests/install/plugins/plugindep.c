/* A library that a test plug-in imports (withdep.dll): it lies beside the plug-in, as a
 * medium's plug-in may carry libraries of its own. */
#include <windows.h>

__declspec(dllexport) LONG PluginDependencyAnswer(LONG answer) { return answer; }
