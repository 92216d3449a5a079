#pragma once
#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

// Text on the pictures' pages. Cairo draws it on a PDF or PNG page with the
// font's glyphs; an SVG page gets it as text elements instead, which can be
// selected, searched and read out, with the font named.
namespace kolven {

// A text as an SVG page keeps it: UTF-8, its start point and the page's
// transform in force, the font, its colour and its measured advance.
struct PageText {
  std::string utf8;
  double x, y;  // the baseline's start, in the user space of matrix
  cairo_matrix_t matrix;
  std::string family;
  double size;
  bool bold;
  double r, g, b;
  double advance;  // the text's width as the font sets it
};

// Collects the texts of a page drawn on a Cairo context, in place of drawing them.
class SvgTextLayer {
 public:
  // From now on setText on cr keeps its texts here.
  void attach(cairo_t* cr);
  const std::vector<PageText>& texts() const { return texts_; }
  void add(PageText text) { texts_.push_back(std::move(text)); }

 private:
  std::vector<PageText> texts_;
};

// Sets a text with its baseline starting at (x, y), in the context's font,
// colour and transform: drawn, or kept by the SVG text layer attached to cr.
void setText(cairo_t* cr, const std::string& utf8, double x, double y);

// Cairo's SVG page with the texts added on top as text elements, and the one
// name Cairo numbers by how many surfaces the program made before it replaced
// by a fixed one, so that the page's bytes depend on what is on it alone.
std::string svgWithText(std::string_view cairoSvg, const std::vector<PageText>& texts);

// A text made fit for XML: &, <, >, " escaped, control characters, which XML
// cannot hold, and bytes that are not UTF-8 left out.
std::string xmlEscaped(std::string_view utf8);

}  // namespace kolven
