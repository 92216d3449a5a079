#pragma once
#include <cairo.h>

#include <functional>
#include <memory>
#include <string_view>

#include "platform/files.h"

// Cairo's surfaces and the files they write, through the platform's writer.
namespace kolven {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Cairo's write function over a platform::TextFileWriter given as the closure.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length);

// Creates the file, lets write fill it (false when Cairo failed) and closes it.
// Throws RunFailure("CANNOT WRITE name") when any of it fails.
void writeCairoFile(std::string_view fileName, const std::function<bool(platform::TextFileWriter&)>& write);

}  // namespace kolven
