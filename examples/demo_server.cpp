#include "demo.h"

namespace demo {

int ServerRouting() {
  return 0;
}

}  // namespace demo
