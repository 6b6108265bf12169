/* The command line of a helper program that starts another: the text after the first word
 * (the helper's own name), honouring double quotes. Shared by the test and benchmark
 * helpers that hand the rest of their command line to CreateProcess. */
#ifndef E2E_TOOLS_SKIP_WORD_H
#define E2E_TOOLS_SKIP_WORD_H

static char* SkipWord(char* text) {
  int quoted = 0;
  while (*text == ' ' || *text == '\t') ++text;
  for (; *text != '\0'; ++text) {
    if (*text == '"')
      quoted = !quoted;
    else if (!quoted && (*text == ' ' || *text == '\t'))
      break;
  }
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

#endif
