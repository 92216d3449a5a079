// The file chooser driven by fuzzed answers and keys over a small directory
// tree (long names, a directory with an extension, Shift-JIS names whose
// second byte is 0x5C): the prefix rules and the wildcard matching together
// must store names that open what was chosen: a chosen file opens as that
// file, a chosen directory gives a pattern of a directory that exists.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_chooser.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/files.h"
#include "platform/key.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"

namespace {

using namespace kolven;
namespace fs = std::filesystem;
using platform::Key;
using platform::KeyKind;

// Made once; the fuzzing process works in it.
const fuzz::Scratch& tree() {
  static const fuzz::Scratch scratch;
  static const bool made = [] {
    const fs::path root = scratch.path();
    for (const char* dir : {"SUB", "SUB/INNER", "DIR.EXT", "\x83\x5C", "lower"}) fs::create_directories(root / dir);
    for (const char* file : {"TEST.DAT", "a.cfg", "long_name_of_a_file.dat", "SUB/X.DAT", "SUB/INNER/Y.CFG",
                             "DIR.EXT/Z.DAT", "\x95\x5C.DAT", "\x83\x5C/Q.DAT", "lower/m.Dat", "NOEXT"})
      kolven::testing::writeBytes((root / file).string(), "1\r\n");
    fs::current_path(root);
    return true;
  }();
  (void)made;
  return scratch;
}

constexpr KeyKind kMoves[] = {KeyKind::Down,     KeyKind::Up,     KeyKind::Left,   KeyKind::Right,
                              KeyKind::PageDown, KeyKind::PageUp, KeyKind::Escape, KeyKind::Backspace};

// One activation per line: its first byte picks the item (odd: parameter
// file, even: data file), the bytes up to a tab are the typed answer, the
// bytes after it move the cursor; Enter chooses.
void pushActivation(platform::ScriptedPresenter& keys, std::string_view line) {
  const size_t tab = line.find('\t');
  const std::string_view answer = line.substr(0, tab);
  keys.type(answer);
  keys.push(Key::of(KeyKind::Enter));
  if (tab != std::string_view::npos)
    for (unsigned char b : line.substr(tab + 1)) keys.push(Key::of(kMoves[b % 8]));
  keys.push(Key::of(KeyKind::Enter));
}

// Answers like ..\..\*.* walk out of the tree, where other processes make and
// remove entries between the listing and the check: only names inside the
// tree are held to the rule.
bool insideTree(const fs::path& host) {
  static const std::string root = fs::canonical(tree().path()).string() + "/";
  std::error_code ec;
  const std::string at = fs::weakly_canonical(fs::absolute(host), ec).string() + "/";
  return !ec && at.compare(0, root.size(), root) == 0;
}

void requireOpens(const std::string& name, int16_t pick) {
  if (pick == platform::kAttributeFile) {
    const fs::path host = platform::hostPath(name);
    if (insideTree(host)) FUZZ_REQUIRE(fs::is_regular_file(host));
  } else if (pick == platform::kAttributeDirectory) {
    FUZZ_REQUIRE(name.size() >= 3 && name.compare(name.size() - 3, 3, "*.*") == 0);
    const fs::path host = platform::hostPath(name.substr(0, name.size() - 3) + ".");
    if (insideTree(host)) FUZZ_REQUIRE(fs::is_directory(host));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tree();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::Machine machine;
  platform::ScopedMachine installed(machine);
  ParameterSet params;
  ChooserState chooser;
  size_t start = 0;
  for (int activation = 0; activation < 8 && start < input.size(); ++activation) {
    const size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    const int item = !line.empty() && (static_cast<unsigned char>(line[0]) & 1) ? 0 : 2;
    platform::ScriptedPresenter keys;
    machine.presenter = &keys;
    pushActivation(keys, line.empty() ? line : line.substr(1));
    try {
      chooseFile(item, params, chooser);
    } catch (const platform::StopSignal&) {
      continue;  // the keys ran out inside the listing: nothing was chosen
    }
    if (item == 0)
      requireOpens(params.parameterFileName, chooser.parameterPick);
    else
      requireOpens(params.dataFileName, chooser.dataPick);
  }
  machine.presenter = nullptr;
  return 0;
}
