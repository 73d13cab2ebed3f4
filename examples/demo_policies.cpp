#include "demo.h"

namespace demo {

int Policies() {
  return 0;
}

}  // namespace demo
