#include "output/cairo_file.h"

#include "core/entry_message.h"
#include "core/run_failure.h"

namespace kolven {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<platform::TextFileWriter*>(closure);
  writer->writeBytes(std::string_view(reinterpret_cast<const char*>(data), length));
  return writer->failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

void writeCairoFile(std::string_view fileName, const std::function<bool(platform::TextFileWriter&)>& write) {
  platform::TextFileWriter writer;
  const bool written = writer.create(fileName) && write(writer);
  if (!writer.close() || !written) throw RunFailure{entryMessage("CANNOT WRITE ", fileName)};
}

}  // namespace kolven
