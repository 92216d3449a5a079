#pragma once
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_writer.h"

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

// Text advances as the vector formats set them, not rounded to the device's
// pixels: a page whose texts are measured once on a scratch surface sets them
// at those widths in every format and at every density.
void useUnhintedMetrics(cairo_t* cr);

// Cairo's write function over a platform::FileWriter given as the closure.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length);

// Cairo's write function appending to the std::string given as the closure.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length);

// Starts the file, lets write fill it (false when Cairo failed) and puts it
// under its name. Throws RunFailure("CANNOT WRITE name") when any of it
// fails; a file that had the name then stays as it was.
void writeCairoFile(std::string_view fileName, const std::function<bool(platform::FileWriter&)>& write);

// The same for a host path as given on the command line, "-" for standard output.
void writeCairoHostFile(const std::string& path, const std::function<bool(platform::FileWriter&)>& write);

}  // namespace kolven
