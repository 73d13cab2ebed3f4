#include "demo.h"

namespace demo {

int RemoteOperations() {
  return 0;
}

}  // namespace demo
