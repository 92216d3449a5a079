#include "view/live_view.h"

#include "core/run_failure.h"
#include "geometry/wireframe.h"
#include "platform/platform.h"
#include "view/view_frame.h"
#include "view/view_pictures.h"
#include "view/view_screen.h"
#include "view/view_state.h"

namespace kolven {

namespace {

// While the view is open the pointer's drags and wheel come as keys, and
// each frame is shown once it is drawn whole.
class ViewInput {
 public:
  ViewInput() {
    platform::acceptPointer(true);
    platform::showWholeFrames(true);
  }
  ~ViewInput() {
    platform::acceptPointer(false);
    platform::showWholeFrames(false);
  }
  ViewInput(const ViewInput&) = delete;
  ViewInput& operator=(const ViewInput&) = delete;
};

// A key's step, refused when the surface cannot be drawn at the new angles.
ViewStep stepOf(ViewState& state, const platform::Key& key, const ViewSurface& surface) {
  const ViewState before = state;
  const ViewStep step = applyViewKey(state, key);
  if (step == ViewStep::Redraw && !viewFits(surface, state.now)) {
    state = before;
    return ViewStep::Refused;
  }
  return step;
}

bool leavesOrWrites(ViewStep step) {
  return step == ViewStep::Keep || step == ViewStep::Drop || step == ViewStep::Pictures;
}

// An exact frame that takes longer than this is drawn trimmed as the files
// are while keys keep coming in the window, and exactly once they stop,
// where that is the cheaper frame: where exact trimming takes the hidden-line
// map too. Where the sweep of the horizon gives it, the exact frame costs less
// than the map alone.
constexpr double kTurningAboveMs = 40;

bool turningFrameIsCheaper(const ViewSurface& surface, const ViewState& state) {
  return state.hiddenRemoved && wireframeReadsMap(surface.grid, state.now.heightFactor, Trim::Exact);
}

// Draws and shows a frame; returns the time it took in milliseconds.
double drawAndShow(ViewSurface& surface, const ViewState& state, FrameDetail detail) {
  const int64_t start = platform::steadyMicroseconds();
  drawViewFrame(surface, state, 0, nullptr, detail);
  const double ms = double(platform::steadyMicroseconds() - start) / 1000;
  showViewPanel(state);
  showStatus(state.now, ms, detail);
  showViewNote("");
  platform::showScreen();
  return ms;
}

std::string picturesNote(const std::vector<std::string>& names) {
  std::string note = "PICTURES:";
  for (const std::string& name : names) note += " " + name;
  return note;
}

}  // namespace

ViewExit runLiveView(ParameterSet& params, float verticalScale, const ViewPictureOptions& pictures) {
  ViewSurface surface;
  openViewSurface(params, verticalScale, surface);
  ViewState state = openingState(params);

  platform::clearScreen();
  platform::functionKeyLineOff();
  const ViewInput input;
  double exactMs = drawAndShow(surface, state, FrameDetail::Exact);
  // A key that came in while a turning frame was drawn, to be taken next.
  std::optional<platform::Key> carried;
  for (;;) {
    ViewStep step = stepOf(state, carried ? *carried : platform::waitKey(), surface);
    carried.reset();
    // Keys that came in while the last frame was drawn are taken together and
    // drawn once: the view follows the latest angle, never a queue of them.
    bool redraw = step == ViewStep::Redraw;
    bool refused = step == ViewStep::Refused;
    while (!leavesOrWrites(step)) {
      const std::optional<platform::Key> more = platform::pollKey();
      if (!more) break;
      step = stepOf(state, *more, surface);
      redraw = redraw || step == ViewStep::Redraw;
      refused = refused || step == ViewStep::Refused;
    }
    if (refused) platform::bell();
    if (redraw && exactMs > kTurningAboveMs && turningFrameIsCheaper(surface, state) &&
        platform::keysComeWhileDrawing() && !leavesOrWrites(step)) {
      // While turning, the cheaper frame; the exact one once no key waits.
      drawAndShow(surface, state, FrameDetail::Turning);
      carried = platform::pollKey();
      if (!carried) exactMs = drawAndShow(surface, state, FrameDetail::Exact);
    } else if (redraw) {
      exactMs = drawAndShow(surface, state, FrameDetail::Exact);
    }
    switch (step) {
      case ViewStep::Keep:
        putAngles(state.now, params);
        return ViewExit::Kept;
      case ViewStep::Drop:
        return ViewExit::Dropped;
      case ViewStep::Pictures:
        try {
          showViewNote(picturesNote(writeViewPictures(surface, state, pictures)));
        } catch (const RunFailure& failure) {
          showViewNote(failure.message);
          platform::bell();
        }
        showViewPanel(state);
        platform::showScreen();
        break;
      default:
        break;
    }
  }
}

}  // namespace kolven
