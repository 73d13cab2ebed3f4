#include <cstdio>

#include <varo/protocol.h>

int main() {
  std::printf("%s\n", varo::DescribeStatus(PTC_OK));
  return 0;
}
