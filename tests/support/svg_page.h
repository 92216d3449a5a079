#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// What a test needs to see of a picture's SVG page: its texts with their
// boxes, and the straight pieces of every stroked path outside the defs.
namespace kolven::testing {

struct SvgPoint {
  double x, y;
};

struct SvgText {
  std::string body, family;
  double size = 0, length = 0;
  std::string fill;     // "rgb(r,g,b)"
  SvgPoint corners[4];  // the box from the font's ascent to its descent, on the page
};

struct SvgStroke {
  std::string colour;  // as the style gives it
  std::vector<std::pair<SvgPoint, SvgPoint>> pieces;
};

struct SvgPage {
  std::vector<SvgText> texts;
  std::vector<SvgStroke> strokes;
};

// The value of an attribute in an element's text ("" when it has none).
inline std::string svgAttribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = element.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size(), to = element.find('"', from);
  return element.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The transform="matrix(...)" of an element, the identity when it has none.
inline void svgMatrix(const std::string& element, double (&m)[6]) {
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, m);
  const std::string transform = svgAttribute(element, "transform");
  if (!transform.empty())
    std::sscanf(transform.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
}

// Calls f(attributes, content) for each element of the tag ("<tag ...>content</tag>"
// or "<tag .../>", content then empty), from the position from on.
template <class F>
void forEachElement(const std::string& svg, const std::string& tag, size_t from, F&& f) {
  const std::string open = "<" + tag + " ";
  for (size_t at = svg.find(open, from); at != std::string::npos; at = svg.find(open, at + 1)) {
    const size_t close = svg.find('>', at);
    if (close == std::string::npos) return;
    const std::string attributes = svg.substr(at + open.size() - 1, close - at - open.size() + 1);
    std::string content;
    if (svg[close - 1] != '/') {
      const size_t end = svg.find("</" + tag + ">", close);
      content = svg.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1);
    }
    f(attributes, content);
  }
}

inline SvgPage parseSvgPage(const std::string& svg) {
  SvgPage page;
  // The text elements: a box of the advance given by textLength, from 0.88 em
  // above the baseline to 0.12 em below it (the picture font's ascent and
  // descent), put on the page by the element's transform.
  forEachElement(svg, "text", 0, [&](const std::string& attributes, const std::string& content) {
    SvgText t;
    t.body = content;
    t.family = svgAttribute(attributes, "font-family");
    t.fill = svgAttribute(attributes, "fill");
    t.size = std::atof(svgAttribute(attributes, "font-size").c_str());
    t.length = std::atof(svgAttribute(attributes, "textLength").c_str());
    const double x = std::atof(svgAttribute(attributes, "x").c_str());
    const double y = std::atof(svgAttribute(attributes, "y").c_str());
    double m[6];
    svgMatrix(attributes, m);
    const SvgPoint local[4] = {{x, y - 0.88 * t.size},
                               {x + t.length, y - 0.88 * t.size},
                               {x + t.length, y + 0.12 * t.size},
                               {x, y + 0.12 * t.size}};
    for (int k = 0; k < 4; ++k)
      t.corners[k] = {m[0] * local[k].x + m[2] * local[k].y + m[4], m[1] * local[k].x + m[3] * local[k].y + m[5]};
    page.texts.push_back(t);
  });
  // Stroked paths drawn on the page (not the clip paths in the defs).
  const size_t defsEnd = svg.find("</defs>");
  forEachElement(svg, "path", defsEnd == std::string::npos ? 0 : defsEnd,
                 [&](const std::string& attributes, const std::string&) {
                   const std::string style = svgAttribute(attributes, "style");
                   if (style.find("stroke:none") != std::string::npos || style.find("stroke:") == std::string::npos)
                     return;
                   SvgStroke s;
                   const size_t colour = style.find("stroke:rgb(");
                   if (colour != std::string::npos)
                     s.colour = style.substr(colour + 7, style.find(')', colour) - colour - 6);
                   double m[6];
                   svgMatrix(attributes, m);
                   auto onPage = [&](double x, double y) {
                     return SvgPoint{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
                   };
                   std::istringstream d(svgAttribute(attributes, "d"));
                   SvgPoint at{0, 0}, start{0, 0};
                   std::string op;
                   while (d >> op) {
                     if (op == "Z") {
                       s.pieces.push_back({at, start});
                       at = start;
                       continue;
                     }
                     double x, y;
                     if (!(d >> x >> y)) break;
                     const SvgPoint p = onPage(x, y);
                     if (op == "M")
                       start = p;
                     else
                       s.pieces.push_back({at, p});
                     at = p;
                   }
                   page.strokes.push_back(std::move(s));
                 });
  return page;
}

// Whether the segment a-b passes into the convex quadrilateral q (touching its
// edge does not count).
inline bool segmentEntersBox(SvgPoint a, SvgPoint b, const SvgPoint (&q)[4]) {
  // Clip the segment against each edge's inner half plane (corners go round one way).
  double t0 = 0, t1 = 1;
  double area = 0;
  for (int k = 0; k < 4; ++k) area += q[k].x * q[(k + 1) % 4].y - q[(k + 1) % 4].x * q[k].y;
  const double turn = area > 0 ? 1 : -1;
  for (int k = 0; k < 4; ++k) {
    const SvgPoint e0 = q[k], e1 = q[(k + 1) % 4];
    // Inside: turn * cross(e1 - e0, p - e0) > 0.
    auto side = [&](SvgPoint p) { return turn * ((e1.x - e0.x) * (p.y - e0.y) - (e1.y - e0.y) * (p.x - e0.x)); };
    const double sa = side(a), sb = side(b);
    if (sa <= 1e-9 && sb <= 1e-9) return false;
    if (sa < 0 || sb < 0) {
      const double t = sa / (sa - sb);
      if (sa < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 >= t1) return false;
  }
  return true;
}

// Whether two convex quadrilaterals overlap (separating axes).
inline bool boxesMeet(const SvgPoint (&a)[4], const SvgPoint (&b)[4]) {
  for (const auto* q : {&a, &b})
    for (int k = 0; k < 4; ++k) {
      const double nx = -((*q)[(k + 1) % 4].y - (*q)[k].y), ny = (*q)[(k + 1) % 4].x - (*q)[k].x;
      double alo = INFINITY, ahi = -INFINITY, blo = INFINITY, bhi = -INFINITY;
      for (int c = 0; c < 4; ++c) {
        alo = std::min(alo, a[c].x * nx + a[c].y * ny);
        ahi = std::max(ahi, a[c].x * nx + a[c].y * ny);
        blo = std::min(blo, b[c].x * nx + b[c].y * ny);
        bhi = std::max(bhi, b[c].x * nx + b[c].y * ny);
      }
      if (ahi <= blo + 1e-9 || bhi <= alo + 1e-9) return false;
    }
  return true;
}

}  // namespace kolven::testing
