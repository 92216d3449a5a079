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
    i = form.find('}', i);
    if (fill != fills.end()) text.append(trimTrailingBlanks(*fill++));
  }
  return text;
}

}  // namespace

RunFailure failure(Failure which, std::initializer_list<std::string_view> fills) {
  return RunFailure{entryMessage(filled(which, fills))};
}

RunFailure dataEndsEarly(int64_t read, int64_t wanted) {
  const std::string k = std::to_string(read);
  std::string text = filled(Failure::DataEndsAfter, {k, std::to_string(wanted)});
  if (text.size() > size_t(kEntryCells)) text = filled(Failure::DataEndsAfterShort, {k});
  return RunFailure{text};
}

}  // namespace kolven
