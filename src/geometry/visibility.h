#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/progress.h"
#include "data/surface_grid.h"
#include "geometry/figure_context.h"
#include "geometry/view_transform.h"

namespace kolven {

struct SurfacePoint {
  float x, y, w;  // grid coordinates and scaled height
};

// The point at the fraction l of the way from a to b.
inline SurfacePoint pointAlong(SurfacePoint a, SurfacePoint b, double l) {
  return {float(double(a.x) + l * (double(b.x) - a.x)), float(double(a.y) + l * (double(b.y) - a.y)),
          float(double(a.w) + l * (double(b.w) - a.w))};
}

// Below this a component of the ray's way over the grid counts as none: the
// ray test then crosses no line of that family.
constexpr float kRayDirectionThreshold = 1E-09f;

// The ray test's tolerance: a sample counts as above or below the surface
// when it is at least this far from it.
float rayTolerance(const SurfaceGrid& grid, float heightFactor);
// The scaled height the ray test gives a hole: below every other.
float rayHoleHeight(const SurfaceGrid& grid, float heightFactor);
// Whether the grid lines of both families ascend evenly spaced, each at
// exactly the first plus a whole number of steps.
bool evenGridLines(const SurfaceGrid& grid);

// +1 when the surface point (grid coordinates, scaled height) is visible from
// the viewer, -1 when hidden.
int pointVisibility(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, float px, float py,
                    float pz);

// How the map's ray tests run: one sample at a time, or several at once on
// the machine's vector units where it has them. Both give the same map.
enum class RayKernel { OneSample, Fastest };

// How the map is found: from the sweep of the horizon, with the ray test
// where the sweep is not sure (and wherever it does not apply), or from the
// ray test at every point. Both give the same map.
enum class MapMethod { HorizonFirst, RaysOnly };

// Fills the map for the grid and the height factor in force, with the progress
// display shown and advanced column by column. threads 0 uses every core; the
// map is the same for any number of threads, either kernel and either method.
void computeVisibilityMap(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, VisibilityMap& map,
                          int threads = 0, const Progress& progress = {}, RayKernel kernel = RayKernel::Fastest,
                          MapMethod method = MapMethod::HorizonFirst);

class PreparedRays;
// The same with the ray tests prepared by the caller, who may keep them for
// the trimming; startProgress false when the caller has told the progress
// that it started.
void computeVisibilityMap(const PreparedRays& rays, VisibilityMap& map, int threads = 0, const Progress& progress = {},
                          bool startProgress = true, MapMethod method = MapMethod::HorizonFirst);

// The ray tests of one view of a grid, prepared once (on threads workers, 0
// for every core) for its map and the many midpoints a wireframe tests: the
// scaled heights and the heights still ahead of each ray. The grid must stay
// as it is while this is kept.
struct RayGrid;
class PreparedRays {
 public:
  PreparedRays(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, int threads = 0,
               RayKernel kernel = RayKernel::Fastest);
  ~PreparedRays();
  PreparedRays(const PreparedRays&) = delete;
  PreparedRays& operator=(const PreparedRays&) = delete;
  const RayGrid& grid() const { return *rays_; }

 private:
  std::unique_ptr<RayGrid> rays_;
};

// Trimming of up to this many steps can be kept in a byte per segment.
constexpr int kMaxRecordedTrimSteps = 7;

// The part of a wireframe segment to draw, or nothing when it is hidden: the
// last midpoint found visible (or the visible end) first, the visible end second.
// path (optional, for trimSteps up to kMaxRecordedTrimSteps): a byte that keeps
// which midpoints were visible; when it holds them already, they are not tested
// again and the part is the same.
std::optional<std::pair<SurfacePoint, SurfacePoint>> visiblePart(const PreparedRays& rays, const VisibilityMap& map,
                                                                 int i1, int j1, int i2, int j2, SurfacePoint a,
                                                                 SurfacePoint b, int trimSteps,
                                                                 uint8_t* path = nullptr);

// Exact trimming tests the points of a segment where the surface under the
// rays from it bends (see bendsAlong) and its quarters, then halves each
// stretch between two tested points that differ this many times, so an end
// of a piece lies within 1/4096 of a quarter of where the ray test changes.
constexpr int kExactSamples = 4;
constexpr int kExactHalvings = 10;
// More changes than this along one segment are drawn as this many pieces.
constexpr int kMaxVisiblePieces = 8;

struct VisiblePieces {
  int count = 0;
  std::array<std::pair<SurfacePoint, SurfacePoint>, kMaxVisiblePieces> pieces{};
  const std::pair<SurfacePoint, SurfacePoint>* begin() const { return pieces.data(); }
  const std::pair<SurfacePoint, SurfacePoint>* end() const { return pieces.data() + count; }
};

// The pieces of a wireframe segment to draw (none when it is hidden). File:
// the part visiblePart gives, its points in the same order. Exact: the pieces
// in order from a to b, each from a towards b; trimSteps and path unused.
VisiblePieces visiblePieces(const PreparedRays& rays, const VisibilityMap& map, int i1, int j1, int i2, int j2,
                            SurfacePoint a, SurfacePoint b, Trim trim, int trimSteps = 1, uint8_t* path = nullptr);

}  // namespace kolven
