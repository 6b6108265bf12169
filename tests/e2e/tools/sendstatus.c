/* Writes one datagram to a mailslot: a status message in the layout that setup.exe sends
 * (cls/remote_mailslot.h), or crafted bytes, so that the cases can check statusmon.exe on
 * its own and with what another computer of the domain might send.
 *
 *   sendstatus.exe [--slot PATH] [--from NAME] CODE LEVEL [TEXT]  form S, or T with a text
 *   sendstatus.exe [--slot PATH] [--from NAME] --product CODE LEVEL PRODUCT TEXT   form P
 *   sendstatus.exe [--slot PATH] --raw DATA       DATA as it is
 *   sendstatus.exe [--slot PATH] --hex HEX        the bytes HEX spells (any bytes, NULs too)
 *   sendstatus.exe [--slot PATH] --size N DATA    DATA repeated to N bytes
 *
 * PATH defaults to \\.\mailslot\SetupStatus, NAME to this computer's name. Exit code 0 when
 * written, 1 when not.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

typedef struct {
  char* data;
  size_t size;
  size_t capacity;
} Buffer;

static void Append(Buffer* b, const char* data, size_t size) {
  if (b->size + size + 1 > b->capacity) {
    b->capacity = (b->size + size + 1) * 2;
    b->data = (char*)realloc(b->data, b->capacity);
    if (b->data == NULL) exit(1);
  }
  memcpy(b->data + b->size, data, size);
  b->size += size;
  b->data[b->size] = '\0';
}

static void AppendText(Buffer* b, const char* text) { Append(b, text, strlen(text)); }

static void AppendEscaped(Buffer* b, const char* text) {
  for (; *text != '\0'; ++text) {
    const char* escape = *text == '\\'   ? "\\\\"
                         : *text == '\t' ? "\\t"
                         : *text == '\r' ? "\\r"
                         : *text == '\n' ? "\\n"
                                         : NULL;
    if (escape != NULL)
      AppendText(b, escape);
    else
      Append(b, text, 1);
  }
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static int Usage(void) {
  fprintf(stderr,
          "usage: sendstatus [--slot PATH] [--from NAME] CODE LEVEL [TEXT]\n"
          "       sendstatus [--slot PATH] [--from NAME] --product CODE LEVEL PRODUCT TEXT\n"
          "       sendstatus [--slot PATH] --raw DATA | --hex HEX | --size N DATA\n");
  return 1;
}

/* Form S, T or P: the fields in the order of the layout, texts escaped. */
static void Status(Buffer* b, char form, const char* code, const char* level, const char* product,
                   const char* text, const char* sender) {
  char head[64];
  _snprintf(head, sizeof head, "SETUPSTATUS\t1\t%c\t", form);
  head[sizeof head - 1] = '\0';
  AppendText(b, head);
  AppendText(b, code);
  AppendText(b, "\t");
  AppendText(b, level);
  AppendText(b, "\t");
  AppendEscaped(b, product);
  AppendText(b, "\t\t");
  AppendEscaped(b, text);
  AppendText(b, "\t0\t0\t");
  AppendEscaped(b, sender);
}

int main(int argc, char** argv) {
  const char* slot = "\\\\.\\mailslot\\SetupStatus";
  char computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD computerSize = sizeof computer;
  const char* sender = GetComputerNameA(computer, &computerSize) ? computer : "";
  int arg = 1;
  for (;;) {
    if (arg + 1 < argc && strcmp(argv[arg], "--slot") == 0) {
      slot = argv[arg + 1];
    } else if (arg + 1 < argc && strcmp(argv[arg], "--from") == 0) {
      sender = argv[arg + 1];
    } else {
      break;
    }
    arg += 2;
  }

  Buffer message = {NULL, 0, 0};
  int left = argc - arg;
  if (left == 2 && strcmp(argv[arg], "--raw") == 0) {
    AppendText(&message, argv[arg + 1]);
  } else if (left == 2 && strcmp(argv[arg], "--hex") == 0) {
    const char* hex = argv[arg + 1];
    for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
      int high = HexValue(hex[0]), low = HexValue(hex[1]);
      if (high < 0 || low < 0) return Usage();
      char byte = (char)(high * 16 + low);
      Append(&message, &byte, 1);
    }
  } else if (left == 3 && strcmp(argv[arg], "--size") == 0 && argv[arg + 2][0] != '\0') {
    size_t size = (size_t)strtoul(argv[arg + 1], NULL, 10);
    while (message.size < size) {
      size_t piece = strlen(argv[arg + 2]);
      Append(&message, argv[arg + 2], piece < size - message.size ? piece : size - message.size);
    }
  } else if (left == 5 && strcmp(argv[arg], "--product") == 0) {
    Status(&message, 'P', argv[arg + 1], argv[arg + 2], argv[arg + 3], argv[arg + 4], sender);
  } else if (left == 2 || left == 3) {
    Status(&message, left == 3 ? 'T' : 'S', argv[arg], argv[arg + 1], "",
           left == 3 ? argv[arg + 2] : "", sender);
  } else {
    return Usage();
  }

  HANDLE file = CreateFileA(slot, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "sendstatus: cannot open %s: error %lu\n", slot, (unsigned long)GetLastError());
    return 1;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(file, message.data, (DWORD)message.size, &written, NULL);
  CloseHandle(file);
  if (!ok) {
    fprintf(stderr, "sendstatus: cannot write to %s: error %lu\n", slot,
            (unsigned long)GetLastError());
    return 1;
  }
  return 0;
}
