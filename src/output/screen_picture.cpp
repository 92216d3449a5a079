/*
 * Copies the screen pixel by pixel into a Cairo surface of the screen's own size, then paints that
 * onto a second surface scale times as wide and high. The second one is streamed as a PNG to the
 * writer that writeCairoHostFile passes in.
 */
#include "output/screen_picture.h"

#include "output/cairo_file.h"

namespace kolven {

void writeScreenPicture(const platform::Picture& screen, int scale, const std::string& path) {
  writeCairoHostFile(path, [&](platform::FileWriter& writer) {
    const int w = platform::kScreenWidth, h = platform::kScreenHeight;
    Surface pixels(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    cairo_surface_flush(pixels.get());
    unsigned char* data = cairo_image_surface_get_data(pixels.get());
    const int stride = cairo_image_surface_get_stride(pixels.get());
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      for (int x = 0; x < w; ++x) {
        const platform::Rgb c = screen.at(x, y);
        // RGB24 keeps each pixel in one native 32-bit word, red in bits 16 to 23: (255, 128, 0)
        // becomes 0xFF8000.
        row[x] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
      }
    }
    // Cairo has to be told of pixels written directly before it reads the surface again.
    cairo_surface_mark_dirty(pixels.get());
    Surface scaled(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * scale, h * scale));
    Context cr(cairo_create(scaled.get()));
    cairo_scale(cr.get(), scale, scale);
    cairo_set_source_surface(cr.get(), pixels.get(), 0, 0);
    // Whole pixels, as the window shows them: no smoothing between them.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(cr.get());
    // A context keeps its first error, so one check covers all the calls on it above.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    return cairo_surface_write_to_png_stream(scaled.get(), writeToFile, &writer) == CAIRO_STATUS_SUCCESS;
  });
}

}  // namespace kolven
