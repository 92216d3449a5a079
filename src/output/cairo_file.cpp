#include "output/cairo_file.h"

#include <string>

#include "core/failure_messages.h"

namespace kolven {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<platform::FileWriter*>(closure);
  return writer->append(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void writeCairoFile(std::string_view fileName, const std::function<bool(platform::FileWriter&)>& write) {
  platform::FileWriter writer;
  if (!writer.create(fileName) || !write(writer) || !writer.commit())
    throw failure(Failure::CannotWrite, {std::string(fileName)});
}

void writeCairoHostFile(const std::string& path, const std::function<bool(platform::FileWriter&)>& write) {
  platform::FileWriter writer;
  if (!writer.createHost(path) || !write(writer) || !writer.commit()) throw failure(Failure::CannotWrite, {path});
}

}  // namespace kolven
