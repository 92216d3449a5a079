/*
 * Keeps an SVG page's texts apart from what Cairo draws. attach ties a layer to a context as user
 * data; setText looks for it there and either records the text with its font, colour, matrix and
 * advance, or draws it when there is no layer. svgWithText then puts the recorded texts into
 * Cairo's finished SVG as elements. The context holds a bare pointer, so the layer must stay in
 * place for as long as texts are set on it.
 */
#include "output/svg_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kolven {

namespace {

// Cairo finds user data by the address of this key, not by its contents.
const cairo_user_data_key_t kLayerKey{};

// A number as the page's coordinates give it: at most three decimals, no
// trailing zeros, never "-0".
void appendNumber(std::string& out, double v) {
  // Infinities and NaN have no form as an SVG number.
  if (!std::isfinite(v)) v = 0;
  v = std::nearbyint(v * 1000) / 1000;
  if (v == 0) v = 0;  // no negative zero
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3).ptr;
  // Three decimals are always present here, so stripping zeros stops at the point at the latest:
  // 12.500 gives 12.5, and 100.000 gives 100, not 1.
  std::string_view text(buffer, size_t(end - buffer));
  while (text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  out += text;
}

void appendAttribute(std::string& out, const char* name, double v) {
  out += ' ';
  out += name;
  out += "=\"";
  appendNumber(out, v);
  out += '"';
}

// The length of the UTF-8 sequence starting at text[k], 0 when it is not one.
size_t sequenceLength(std::string_view text, size_t k) {
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const uint8_t lead = byte(k);
  size_t n = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;
  if (n == 0 || k + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((byte(k + i) & 0xc0) != 0x80) return 0;
  // The mask keeps the lead byte's payload, 0x0f for n = 3: E2 82 AC gives 0x20AC.
  uint32_t code = n == 1 ? lead : lead & (0x7f >> n);
  for (size_t i = 1; i < n; ++i) code = code << 6 | (byte(k + i) & 0x3f);
  // Overlong forms, surrogates, beyond Unicode, and what XML excludes.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
  // Tab and line breaks fall under the first test and are left out too.
  if (code < 0x20 || code == 0x7f || code == 0xfffe || code == 0xffff) return 0;
  return n;
}

}  // namespace

void SvgTextLayer::attach(cairo_t* cr) { cairo_set_user_data(cr, &kLayerKey, this, nullptr); }

void setText(cairo_t* cr, const std::string& utf8, double x, double y) {
  auto* layer = static_cast<SvgTextLayer*>(cairo_get_user_data(cr, &kLayerKey));
  if (!layer) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
    return;
  }
  PageText text{utf8, x, y, {}, "", 0, false, 0, 0, 0, 0};
  cairo_get_matrix(cr, &text.matrix);
  cairo_font_face_t* face = cairo_get_font_face(cr);
  if (cairo_font_face_get_type(face) == CAIRO_FONT_TYPE_TOY) {
    text.family = cairo_toy_font_face_get_family(face);
    text.bold = cairo_toy_font_face_get_weight(face) == CAIRO_FONT_WEIGHT_BOLD;
  }
  cairo_matrix_t font;
  cairo_get_font_matrix(cr, &font);
  // The length of the matrix's first column, which stays the size when the font is rotated: xx =
  // 0, yx = 12 gives 12.
  text.size = std::hypot(font.xx, font.yx);
  double alpha;
  // Only a plain colour has these components; a text set with any other source is kept as black.
  if (cairo_pattern_get_rgba(cairo_get_source(cr), &text.r, &text.g, &text.b, &alpha) != CAIRO_STATUS_SUCCESS)
    text.r = text.g = text.b = 0;
  cairo_text_extents_t extents;
  // Measured in user space like x and y, so the matrix written with the text applies to all three.
  cairo_text_extents(cr, utf8.c_str(), &extents);
  text.advance = extents.x_advance;
  layer->add(std::move(text));
}

std::string xmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t k = 0; k < utf8.size();) {
    const size_t n = sequenceLength(utf8, k);
    // Only one byte is skipped; continuation bytes left behind by a bad lead fail here in their
    // turn.
    if (n == 0) {
      ++k;
      continue;
    }
    switch (utf8[k]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.append(utf8.substr(k, n));
    }
    k += n;
  }
  return out;
}

std::string svgWithText(std::string_view cairoSvg, const std::vector<PageText>& texts) {
  std::string out(cairoSvg);
  // Cairo names the page's group after a count of every surface made so far.
  const std::string_view group = "<g id=\"surface";
  // Only the first such group is renamed: surface12 becomes page.
  if (const size_t at = out.find(group); at != std::string::npos) {
    size_t end = at + group.size();
    while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
    out.replace(at, end - at, "<g id=\"page");
  }
  std::string elements;
  for (const PageText& t : texts) {
    const std::string body = xmlEscaped(t.utf8);
    if (body.empty()) continue;
    elements += "<text";
    const cairo_matrix_t& m = t.matrix;
    if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 || m.y0 != 0) {
      elements += " transform=\"matrix(";
      for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}) {
        appendNumber(elements, v);
        elements += ',';
      }
      // Replaces the comma left after the last number, as is done for the colour below.
      elements.back() = ')';
      elements += '"';
    }
    appendAttribute(elements, "x", t.x);
    appendAttribute(elements, "y", t.y);
    elements += " font-family=\"" + xmlEscaped(t.family) + ", sans-serif\"";
    appendAttribute(elements, "font-size", t.size);
    if (t.bold) elements += " font-weight=\"bold\"";
    elements += " fill=\"rgb(";
    for (double c : {t.r, t.g, t.b}) {
      // Clamped first, so a component outside 0 to 1 still gives 0 to 255; 0.5 gives 128.
      elements += std::to_string(int(std::lround(std::clamp(c, 0.0, 1.0) * 255)));
      elements += ',';
    }
    elements.back() = ')';
    elements += '"';
    // The width the page was laid out for, whatever font the reader has.
    appendAttribute(elements, "textLength", t.advance);
    elements += " lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\">";
    elements += body;
    elements += "</text>\n";
  }
  // The last closing tag is the page's own, so the texts come after all that Cairo drew and lie on
  // top.
  const size_t close = out.rfind("</svg>");
  out.insert(close == std::string::npos ? out.size() : close, elements);
  return out;
}

}  // namespace kolven
