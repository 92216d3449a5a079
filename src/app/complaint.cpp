#include "app/complaint.h"

#include <cstdio>

namespace kolven {

void complain(std::string_view message) {
  std::fprintf(stderr, "kolven: %.*s\n", int(message.size()), message.data());
}

}  // namespace kolven
