/*
 * Holds the list of failure messages, the README table and the sources to one another. The
 * README's section is parsed into a set of texts and compared with the program's forms in both
 * directions. A scan of the source tree then looks for failures built outside the list, and the
 * last test checks the filled-in texts and their length.
 */
#include "core/failure_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "core/screen_layout.h"
#include "support/scratch_directory.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;

// The texts in backquotes in the first column of the README's table of
// messages (the section "Bad input").
std::set<std::string> readmeMessages() {
  const std::string readme = kolven::testing::readBytes(fs::path(KOLVEN_SOURCE_DIR) / "README.md");
  const size_t section = readme.find("\n## Bad input");
  EXPECT_NE(section, std::string::npos) << "README.md has no section \"Bad input\"";
  // Searching from section + 1 steps over this section's own heading. If no heading follows, the
  // section runs to the end of the file.
  const size_t end = readme.find("\n## ", section + 1);
  std::istringstream lines(readme.substr(section, end - section));
  std::set<std::string> messages;
  for (std::string line; std::getline(lines, line);) {
    // Rows whose first cell does not open with a backquote, such as the heading and the rule below
    // it, are passed over.
    if (line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(0, line.find(" |", 1));
    // One cell may hold several messages: "`A` or `B`" yields A and B, as each round resumes after
    // the closing backquote.
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const size_t close = cell.find('`', open + 1);
      messages.insert(cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return messages;
}

// Only the braces go; the word between them stays, so the README must show that word in the
// blank's place.
std::string withoutBraces(std::string_view form) {
  std::string text;
  for (char c : form)
    if (c != '{' && c != '}') text.push_back(c);
  return text;
}

TEST(FailureMessages, TheReadmeTableListsExactlyTheProgramsMessages) {
  std::set<std::string> program;
  for (const FailureForm& f : kFailureForms) {
    EXPECT_TRUE(program.insert(withoutBraces(f.form)).second) << "twice: " << f.form;
    EXPECT_LE(f.form.size(), size_t(kEntryCells)) << f.form;
  }
  const std::set<std::string> readme = readmeMessages();
  // The two loops report each direction by name, so a mismatch tells which side lacks the message.
  for (const std::string& m : program) EXPECT_TRUE(readme.count(m)) << "not in README.md's table: " << m;
  for (const std::string& m : readme)
    EXPECT_TRUE(program.count(m)) << "README.md lists a message the program never shows: " << m;
}

// The README check sees only the messages made by failure(); a RunFailure
// made from a text elsewhere would escape it.
TEST(FailureMessages, EveryFailureIsMadeFromTheOneList) {
  const fs::path src = fs::path(KOLVEN_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path relative = fs::relative(entry.path(), src);
    if (!entry.is_regular_file() || relative == "core/failure_messages.cpp") continue;
    ++files;
    const std::string text = kolven::testing::readBytes(entry.path());
    // The search is textual and matches only a brace directly after the name.
    EXPECT_EQ(text.find("RunFailure{"), std::string::npos)
        << relative.string() << " makes a RunFailure of its own: add its message to core/failure_messages.h "
        << "and to README.md's table, and throw failure(Failure::...)";
  }
  // An empty source tree would otherwise pass without checking anything.
  EXPECT_GT(files, 0) << "no sources under " << src;
}

TEST(FailureMessages, BlanksAreFilledAndTheMessageFitsTheEntryLine) {
  const std::string longName(40, 'N');
  // A double-byte character across the 38th cell is left out whole.
  const std::string wide = "CANNOT WRITE " + std::string(24, 'W') + "\x83\x5c";
  // The line holds 38 cells: "CANNOT WRITE " takes 13 and leaves 25 for the name. With 24 W's the
  // double-byte character would need cells 38 and 39, so 37 remain. The second data message would
  // take 44 characters with its total, so the total is dropped.
  struct Case {
    RunFailure made;
    std::string message;
  } cases[] = {
      {failure(Failure::StepBelowOne), "STEP MUST BE 1 OR MORE"},
      {failure(Failure::NoFile, {"SAMPLE.DAT    "}), "NO FILE: SAMPLE.DAT"},
      {failure(Failure::ValueOutOfRange, {"17"}), "VALUE 17 IS OUT OF RANGE"},
      {failure(Failure::CannotWrite, {longName}), "CANNOT WRITE " + longName.substr(0, 25)},
      {failure(Failure::CannotWrite, {std::string(24, 'W') + "\x83\x5c"}), wide.substr(0, 37)},
      {dataEndsEarly(812, 4096), "DATA ENDS AFTER 812 OF 4096 VALUES"},
      {dataEndsEarly(1234567, 1073676289), "DATA ENDS AFTER 1234567 VALUES"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made.message, c.message);
}

}  // namespace
}  // namespace kolven
