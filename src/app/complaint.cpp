/*
 * Routes complaints through one shared target, empty for standard error, which nested scopes
 * replace and put back.
 */
#include "app/complaint.h"

#include <cstdio>
#include <utility>

namespace kolven {

namespace {
std::function<void(std::string_view)> redirected;
}  // namespace

void complain(std::string_view message) {
  if (redirected) {
    redirected(message);
    return;
  }
  // The view need not end in a null, so its size bounds the print.
  std::fprintf(stderr, "kolven: %.*s\n", int(message.size()), message.data());
}

ComplaintsTo::ComplaintsTo(std::function<void(std::string_view)> to) : previous_(std::move(redirected)) {
  redirected = std::move(to);
}

// Scopes must end in reverse order, or an older target returns too early.
ComplaintsTo::~ComplaintsTo() { redirected = std::move(previous_); }

}  // namespace kolven
