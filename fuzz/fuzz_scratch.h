#pragma once
#include <filesystem>

#include "support/scratch_directory.h"

// The scratch directory of one fuzzing process: in memory where the machine
// has /dev/shm, since every input writes files into it.
namespace kolven::fuzz {

struct Scratch : testing::ScratchDirectory {
  Scratch()
      : ScratchDirectory("fuzz", std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                           : std::filesystem::temp_directory_path()) {}
};

}  // namespace kolven::fuzz
