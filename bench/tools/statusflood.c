/* One sender of the status monitor's benchmark: writes status messages to a mailslot, or
 * sends them as UDP datagrams, in the layout that setup.exe sends (cls/remote_mailslot.h,
 * layout 2), from NAMES invented computers PREFIX<FIRST>... in turn, ROUNDS times:
 * "installer started" in every round but the last, "installed" in the last. Each computer
 * is one run whose messages are numbered by round, so that the monitor counts any it lost.
 *
 *   statusflood.exe TARGET PREFIX FIRST NAMES ROUNDS [RATE]
 *
 * TARGET is a mailslot path (\\.\mailslot\NAME) or udp:HOST:PORT (an IPv4 address). RATE
 * paces the sender at that many messages a second; without it, or 0, as fast as it can.
 * Prints "sent=<n> failed=<n> ms=<elapsed>"; exit code 0 when every message was written.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
/* winsock2.h before windows.h */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static HANDLE slot = INVALID_HANDLE_VALUE;
static SOCKET udp = INVALID_SOCKET;
static struct sockaddr_in to;

static int Open(const char* target) {
  if (strncmp(target, "udp:", 4) != 0) {
    slot = CreateFileA(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    return slot != INVALID_HANDLE_VALUE;
  }
  char host[64];
  const char* colon = strrchr(target + 4, ':');
  size_t length = colon != NULL ? (size_t)(colon - (target + 4)) : 0;
  if (length == 0 || length >= sizeof host) return 0;
  memcpy(host, target + 4, length);
  host[length] = '\0';
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
  memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons((unsigned short)atoi(colon + 1));
  to.sin_addr.s_addr = inet_addr(host);
  udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  return udp != INVALID_SOCKET;
}

static int Send(const char* message, int size) {
  if (udp != INVALID_SOCKET)
    return sendto(udp, message, size, 0, (const struct sockaddr*)&to, sizeof to) == size;
  DWORD written = 0;
  return WriteFile(slot, message, (DWORD)size, &written, NULL) != 0;
}

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    fprintf(stderr, "usage: statusflood TARGET PREFIX FIRST NAMES ROUNDS [RATE]\n");
    return 2;
  }
  const char* prefix = argv[2];
  unsigned long first = strtoul(argv[3], NULL, 10), names = strtoul(argv[4], NULL, 10),
                rounds = strtoul(argv[5], NULL, 10),
                rate = argc == 7 ? strtoul(argv[6], NULL, 10) : 0;
  if (!Open(argv[1])) {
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
      int size = _snprintf(
          message, sizeof message, "SETUPSTATUS\t2\tS\t%d\t%d\t\t\t\t0\t0\t%s%05lu\t%08lx\t%lu",
          last ? 4 : 5, last ? 2 : 1, prefix, first + i, (unsigned long)started, round + 1);
      if (size > 0 && Send(message, size))
        ++sent;
      else
        ++failed;
      if (rate != 0) {
        /* Ahead of the pace: wait until the clock catches up. */
        unsigned long due = (unsigned long)((unsigned long long)(sent + failed) * 1000 / rate);
        DWORD elapsed = GetTickCount() - started;
        if (due > elapsed) Sleep(due - elapsed);
      }
    }
  }
  DWORD elapsed = GetTickCount() - started;
  if (slot != INVALID_HANDLE_VALUE) CloseHandle(slot);
  if (udp != INVALID_SOCKET) closesocket(udp);
  printf("sent=%lu failed=%lu ms=%lu\n", sent, failed, (unsigned long)elapsed);
  return failed == 0 ? 0 : 1;
}
