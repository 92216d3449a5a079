/*
 * Turns a Failure and its fills into the RunFailure to throw: filled() makes the whole text from
 * the form table, and entryMessage() cuts it for the entry line. A cut message keeps its whole
 * text beside it, and a made file's name is kept for wholeMessageMadeIn().
 */
#include "core/failure_messages.h"

#include "core/entry_message.h"
#include "core/screen_layout.h"
#include "core/text_case.h"

namespace kolven {

namespace {

constexpr bool formsInOrder() {
  for (size_t i = 0; i < kFailureForms.size(); ++i)
    if (size_t(kFailureForms[i].failure) != i) return false;
  return true;
}
// filled() indexes the table by the enum's value, so an entry out of order would give another
// failure's message.
static_assert(formsInOrder(), "kFailureForms lists every Failure once, in the enum's order");

std::string filled(Failure which, std::initializer_list<std::string_view> fills) {
  const std::string_view form = kFailureForms[size_t(which)].form;
  std::string text;
  const std::string_view* fill = fills.begin();
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '{') {
      text.push_back(form[i]);
      continue;
    }
    // Blanks are filled by position, whatever their braces say; one with no fill left becomes
    // empty.
    i = form.find('}', i);
    if (fill != fills.end()) text.append(trimTrailingBlanks(*fill++));
  }
  return text;
}

// The messages whose name is that of a file the run makes.
bool namesMadeFile(Failure which) {
  return which == Failure::CannotWrite || which == Failure::FigureOutOfMemory || which == Failure::NumberOutOfRangeIn;
}

}  // namespace

RunFailure failure(Failure which, std::initializer_list<std::string_view> fills) {
  std::string whole = filled(which, fills);
  RunFailure made{entryMessage(whole)};
  if (whole != made.message) made.whole = std::move(whole);
  if (namesMadeFile(which) && fills.size() == 1) made.madeFile = trimTrailingBlanks(*fills.begin());
  return made;
}

std::string wholeMessageMadeIn(const RunFailure& failure, std::string_view directory) {
  const std::string& whole = failure.wholeMessage();
  if (directory.empty() || failure.madeFile.empty()) return whole;
  // Searched from the end, where these forms put the name: a file named A must not match the A in
  // CANNOT.
  const size_t at = whole.rfind(failure.madeFile);
  if (at == std::string::npos) return whole;
  std::string shown = whole;
  shown.insert(at, std::string(directory) + "/");
  return shown;
}

RunFailure dataEndsEarly(int64_t read, int64_t wanted) {
  const std::string k = std::to_string(read);
  std::string text = filled(Failure::DataEndsAfter, {k, std::to_string(wanted)});
  // Measured before any cut, so long counts drop the total rather than the end of the sentence.
  if (text.size() > size_t(kEntryCells)) text = filled(Failure::DataEndsAfterShort, {k});
  return RunFailure{text};
}

}  // namespace kolven
