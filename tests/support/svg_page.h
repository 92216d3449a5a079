#pragma once
#include <cmath>
#include <cstdlib>
#include <regex>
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
  std::string fill;       // "rgb(r,g,b)"
  SvgPoint corners[4];   // the box from the font's ascent to its descent, on the page
};

struct SvgStroke {
  std::string colour;  // as the style gives it
  std::vector<std::pair<SvgPoint, SvgPoint>> pieces;
};

struct SvgPage {
  std::vector<SvgText> texts;
  std::vector<SvgStroke> strokes;
};

inline std::string svgAttribute(const std::string& element, const std::string& name) {
  const std::regex re("\\s" + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(element, m, re) ? m[1].str() : "";
}

inline SvgPage parseSvgPage(const std::string& svg) {
  SvgPage page;
  // The text elements: a box of the advance given by textLength, from 0.88 em
  // above the baseline to 0.12 em below it (the picture font's ascent and
  // descent), put on the page by the element's transform.
  const std::regex textRe("<text([^>]*)>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), textRe); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1].str();
    SvgText t;
    t.body = (*it)[2].str();
    t.family = svgAttribute(attributes, "font-family");
    t.fill = svgAttribute(attributes, "fill");
    t.size = std::atof(svgAttribute(attributes, "font-size").c_str());
    t.length = std::atof(svgAttribute(attributes, "textLength").c_str());
    const double x = std::atof(svgAttribute(attributes, "x").c_str());
    const double y = std::atof(svgAttribute(attributes, "y").c_str());
    double m[6] = {1, 0, 0, 1, 0, 0};
    const std::string transform = svgAttribute(attributes, "transform");
    if (!transform.empty()) std::sscanf(transform.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
    const SvgPoint local[4] = {{x, y - 0.88 * t.size}, {x + t.length, y - 0.88 * t.size},
                               {x + t.length, y + 0.12 * t.size}, {x, y + 0.12 * t.size}};
    for (int k = 0; k < 4; ++k)
      t.corners[k] = {m[0] * local[k].x + m[2] * local[k].y + m[4], m[1] * local[k].x + m[3] * local[k].y + m[5]};
    page.texts.push_back(t);
  }
  // Stroked paths drawn on the page (not the clip paths in the defs).
  const size_t defsEnd = svg.find("</defs>");
  const std::string body = svg.substr(defsEnd == std::string::npos ? 0 : defsEnd);
  const std::regex pathRe("<path([^>]*)/>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), pathRe); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1].str();
    const std::string style = svgAttribute(attributes, "style");
    if (style.find("stroke:none") != std::string::npos || style.find("stroke:") == std::string::npos) continue;
    SvgStroke s;
    std::smatch colour;
    if (std::regex_search(style, colour, std::regex("stroke:(rgb\\([^)]*\\))"))) s.colour = colour[1].str();
    std::string transform = svgAttribute(attributes, "transform");
    double m[6] = {1, 0, 0, 1, 0, 0};
    if (!transform.empty()) std::sscanf(transform.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
    auto onPage = [&](double x, double y) { return SvgPoint{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]}; };
    const std::string d = svgAttribute(attributes, "d");
    std::vector<std::string> tokens;
    const std::regex tokenRe("[MLZ]|-?[0-9.]+(e-?[0-9]+)?");
    for (auto t = std::sregex_iterator(d.begin(), d.end(), tokenRe); t != std::sregex_iterator(); ++t) tokens.push_back(t->str());
    SvgPoint at{0, 0}, start{0, 0};
    for (size_t k = 0; k < tokens.size();) {
      const std::string& op = tokens[k];
      if (op == "Z") {
        s.pieces.push_back({at, start});
        at = start;
        ++k;
        continue;
      }
      if (k + 2 >= tokens.size()) break;
      const SvgPoint p = onPage(std::atof(tokens[k + 1].c_str()), std::atof(tokens[k + 2].c_str()));
      if (op == "M") start = p;
      else s.pieces.push_back({at, p});
      at = p;
      k += 3;
    }
    page.strokes.push_back(std::move(s));
  }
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
      if (sa < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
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
