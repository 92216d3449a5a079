#pragma once
#include <optional>
#include <string>

#include "core/run_failure.h"

namespace kolven::testing {

// The message of the RunFailure the call throws; nothing when it goes through.
template <typename Call>
std::optional<std::string> refusalOf(Call&& call) {
  try {
    call();
  } catch (const RunFailure& failure) {
    return failure.message;
  }
  return std::nullopt;
}

}  // namespace kolven::testing
