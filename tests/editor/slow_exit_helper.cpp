// A stand-in for the editor helper that is slow to go: it reads its socket
// (descriptor 3) until the plug-in closes it, then stays for
// TL_TEST_EXIT_DELAY_MS milliseconds (default: a minute) before exiting.
#include <cstdlib>

#include <time.h>
#include <unistd.h>

int main()
{
  char buffer[65536];
  while (::read(3, buffer, sizeof buffer) > 0)
  {
  }
  const char* delay = std::getenv("TL_TEST_EXIT_DELAY_MS");
  const long ms = delay ? std::atol(delay) : 60000;
  timespec wait{ms / 1000, (ms % 1000) * 1000000};
  while (::nanosleep(&wait, &wait) != 0)
  {
  }
  return 0;
}
