/*
 * Joins cairo's stream callbacks to the platform's file writer: each entry point starts a writer,
 * then a shared helper has the caller fill it and commits, so failure at any step throws the same
 * exception.
 */
#include "output/cairo_file.h"

#include <string>

#include "core/failure_messages.h"

namespace kolven {

void useUnhintedMetrics(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  // Cairo has copied the options into the context, so this object is still ours to free.
  cairo_font_options_destroy(options);
}

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<platform::FileWriter*>(closure);
  return writer->append(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  // The explicit length keeps zero bytes inside binary output.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

namespace {

void fill(platform::FileWriter& writer, bool started, const std::string& name,
          const std::function<bool(platform::FileWriter&)>& write) {
  // Evaluation stops at the first failure: write never runs on a writer that did not start, and
  // nothing is committed after write returns false.
  if (!started || !write(writer) || !writer.commit()) throw failure(Failure::CannotWrite, {name});
}

}  // namespace

void writeCairoFile(std::string_view fileName, const std::function<bool(platform::FileWriter&)>& write) {
  platform::FileWriter writer;
  fill(writer, writer.create(fileName), std::string(fileName), write);
}

void writeCairoHostFile(const std::string& path, const std::function<bool(platform::FileWriter&)>& write) {
  platform::FileWriter writer;
  // A failure on "-" is reported with "-" as the name.
  fill(writer, writer.createHost(path, platform::AtName::ReplaceOrStream), path, write);
}

}  // namespace kolven
