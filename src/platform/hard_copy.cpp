/*
 * Renders the screen, encodes it as a PNG and commits it under a name made from the local time,
 * moving to a numbered name while one is taken. The print-screen handler calls the writer and
 * reports an empty path as the failure.
 */
#include "platform/hard_copy.h"

#include <cstdio>

#include "platform/file_writer.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/renderer.h"

namespace kolven::platform {

std::string hardCopyName(const std::tm& local, int attempt) {
  char name[96];
  std::snprintf(name, sizeof name, "kolven-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string result = name;
  if (attempt > 1) result += "-" + std::to_string(attempt);
  return result + ".png";
}

std::string writeHardCopy(const Machine& machine, const std::string& directory) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Time and picture are taken once, before the loop, so a later attempt changes only the number
  // in the name.
  Picture picture = renderScreen(machine);
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    const std::string path = directory + "/" + hardCopyName(local, attempt);
    // An existing copy is never replaced: a taken name moves on to the next.
    FileWriter file;
    if (!file.createHost(path, AtName::NeverReplace)) {
      if (file.nameTaken()) continue;
      return "";
    }
    if (!writePng(file, picture)) return "";
    if (file.commit()) return path;
    // The name can also turn out to be taken at the commit; only that leads to another attempt,
    // which encodes the picture again.
    if (!file.nameTaken()) return "";
  }
  return "";
}

void takeHardCopy(const Machine& machine) {
  if (!writeHardCopy(machine).empty()) return;
  std::fputs("kolven: cannot write the hard copy\n", stderr);
  if (machine.hardCopyRefused)
    machine.hardCopyRefused();  // a refusal on the entry line, with its bell
  else
    bell();
}

}  // namespace kolven::platform
