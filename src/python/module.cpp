// The compiled part of the Python module: grids from NumPy arrays and files,
// the program's figures handed to a sink that fills NumPy arrays, and the
// batch run of a parameter file.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/batch_report.h"
#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/command_settings.h"
#include "app/complaint.h"
#include "contour/contour_generator.h"
#include "core/failure_messages.h"
#include "core/figure_sink.h"
#include "core/setting_choices.h"
#include "core/setting_fields.h"
#include "core/text_case.h"
#include "data/data_reader.h"
#include "data/grid_file.h"
#include "data/kept_rows.h"
#include "geometry/figure_context.h"
#include "geometry/view_transform.h"
#include "geometry/visibility.h"
#include "geometry/wireframe.h"
#include "output/plot_window.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "run/generation_driver.h"

namespace py = pybind11;
using namespace kolven;

namespace {

// The platform acts on one machine at a time: each call installs one, headless
// and without keys, for as long as it runs.
std::mutex machineMutex;

// Members are destroyed in reverse order, so the machine is uninstalled while it still exists and
// the mutex is let go last; keep lock_ first and installed_ last. Each user releases the GIL
// before building one, so a thread waiting for the mutex does not hold up the thread that owns it
// when that one needs the GIL again.
class Headless {
 public:
  // With an empty script checkStop returns at once, while a waitKey would throw StopSignal.
  Headless() : lock_(machineMutex), installed_(machine_) { machine_.presenter = &noKeys_; }

 private:
  std::lock_guard<std::mutex> lock_;
  platform::Machine machine_;
  platform::ScriptedPresenter noKeys_;
  platform::ScopedMachine installed_;
};

// Raised in Python as OSError: a file that cannot be read or written.
struct FileRefused {
  std::string message;
};

// Being noreturn, it can end a function that returns a value, as in trimOf. The exception carries
// plain text and becomes a Python error when pybind11 catches it.
[[noreturn]] void raiseValue(const std::string& message) { throw py::value_error(message); }

// A 2-D array of heights as a grid file held in memory: z[row, column], row
// at y = row, column at x = column, NaN a hole.
// Built with the GIL held; read without it, so it keeps plain values only and
// the caller keeps the array alive.
class ArraySource final : public GridSource {
 public:
  // Everything that has to ask Python about the array is done here, in one go; afterwards the
  // object holds a bare pointer, strides and sizes, which readKept can use on a thread without the
  // GIL.
  explicit ArraySource(const py::array& z) {
    if (z.ndim() != 2) raiseValue("z must be a 2-D array, not " + std::to_string(z.ndim()) + "-D");
    const py::dtype dtype = z.dtype();
    kind_ = dtype.kind();
    size_ = dtype.itemsize();
    // Booleans and complex numbers stop here. The width is not tested yet: a float16 array has
    // kind 'f' and size 2, passes this line and is refused at the end of readKept.
    if (kind_ != 'f' && kind_ != 'i' && kind_ != 'u')
      raiseValue("z must hold numbers (float32 or float64), not dtype " + std::string(py::str(py::object(dtype))));
    // NumPy reports '=' for native order and '|' for one-byte types, where order has no meaning;
    // both pass.
    const std::string order = py::str(dtype.attr("byteorder"));
    if (order == ">" || (order == "<" && !littleEndian()))
      raiseValue("z must be in the machine's byte order: pass z.astype(z.dtype.newbyteorder('='))");
    if (z.shape(0) < 1 || z.shape(1) < 1) raiseValue("z is empty");
    // The narrowing to int32_t below and to int16_t in parametersOf has no check of its own, so it
    // leans on this limit.
    if (z.shape(0) > kMaxGridSide || z.shape(1) > kMaxGridSide)
      raiseValue("z has more than " + std::to_string(kMaxGridSide) + " rows or columns");
    const bool cOrder = z.flags() & py::array::c_style, fOrder = z.flags() & py::array::f_style;
    if (!cOrder && !fOrder) raiseValue("z must be contiguous (C or Fortran order): pass numpy.ascontiguousarray(z)");
    base_ = static_cast<const char*>(z.data());
    // NumPy strides count bytes, not elements, which is why base_ is a char pointer. A C-order
    // float32 array of 3 rows and 5 columns has strides 20 and 4, so z[2, 1] lies 2 * 20 + 1 * 4 =
    // 44 bytes in; in Fortran order the strides are 4 and 12 and the same sum gives 20.
    rowStride_ = z.strides(0);
    columnStride_ = z.strides(1);
    shape_.rows = int32_t(z.shape(0));
    shape_.columns = int32_t(z.shape(1));
  }
  const GridShape& shape() const override { return shape_; }

  // Chooses the element type once per read, so the inner loop of readAs has no type test. It runs
  // without the GIL, hence a RunFailure for a type with no match, such as float16, and no Python
  // call.
  void readKept(const KeptPart& part, SurfaceGrid& grid) override {
    if (kind_ == 'f' && size_ == 4) return readAs<float>(part, grid);
    if (kind_ == 'f' && size_ == 8) return readAs<double>(part, grid);
    if (kind_ == 'i' && size_ == 1) return readAs<int8_t>(part, grid);
    if (kind_ == 'i' && size_ == 2) return readAs<int16_t>(part, grid);
    if (kind_ == 'i' && size_ == 4) return readAs<int32_t>(part, grid);
    if (kind_ == 'i' && size_ == 8) return readAs<int64_t>(part, grid);
    if (kind_ == 'u' && size_ == 1) return readAs<uint8_t>(part, grid);
    if (kind_ == 'u' && size_ == 2) return readAs<uint16_t>(part, grid);
    if (kind_ == 'u' && size_ == 4) return readAs<uint32_t>(part, grid);
    if (kind_ == 'u' && size_ == 8) return readAs<uint64_t>(part, grid);
    throw failure(Failure::GridTypeNotRead, {"z"});
  }

 private:
  static bool littleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
  }

  // Fills the grid with the points that are kept: grid rows and columns count from 1, and fileRow
  // and fileColumn turn them into the array's indices, which count from 0. Each height passes
  // through heightOf, which is also given its place in the array.
  template <class T>
  void readAs(const KeptPart& part, SurfaceGrid& grid) {
    KeptRows rows(grid);
    for (int j = 1; j <= grid.pointsY; ++j) {
      float* out = rows.row(j);
      const int32_t row = fileRow(part, j);
      // The stride is a py::ssize_t, so the product is worked out in that wider type and not in 32
      // bits.
      const char* rowStart = base_ + row * rowStride_;
      for (int i = 1; i <= grid.pointsX; ++i) {
        const int32_t column = fileColumn(part, i);
        T v;
        // Copied byte by byte because a NumPy array need not be aligned for T; reading through a T
        // pointer would require that. After conversion to double, 64-bit integers beyond 2^53 may
        // be rounded: 2^53 + 1 becomes 2^53.
        std::memcpy(&v, rowStart + column * columnStride_, sizeof v);
        out[i - 1] = heightOf(double(v), column, row);
      }
    }
    rows.flush();
    // Joined with the flag already there, so a hole noted before this read is not forgotten.
    grid.hasHoles = grid.hasHoles || rows.holes();
  }

  const char* base_ = nullptr;
  py::ssize_t rowStride_ = 0, columnStride_ = 0;
  char kind_ = 0;
  py::ssize_t size_ = 0;
  GridShape shape_;
};

// A grid as Python sees it: the heights z[row, column] with the real value
// of each column and row.
struct PyGrid {
  py::array_t<float> z;
  py::array_t<double> x, y;
  bool hasHoles = false;
};

// Hands a vector to NumPy without copying it: the array owns it from then on.
template <class T>
py::array_t<T> arrayOwning(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
  // The vector object moves to the heap so that its buffer outlives this call. The capsule becomes
  // the array's base, and its deleter frees the vector once no array or view refers to it. Needs
  // the GIL, as it creates Python objects.
  auto* owned = new std::vector<T>(std::move(values));
  py::capsule release(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, owned->data(), release);
}

// Each value is worked out from its index instead of by adding cell again and again, so rounding
// errors do not pile up along a long axis. With count 3, first 100 and cell -10 the values are
// 100, 90, 80.
py::array_t<double> axis(int32_t count, double first, double cell) {
  std::vector<double> values(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) values[size_t(k)] = first + cell * k;
  return arrayOwning(std::move(values), {py::ssize_t(count)});
}

// Reads into plain C++ storage with the GIL released, then builds the NumPy arrays once the inner
// block has closed and the GIL is held again. An unreadable file leaves as FileRefused (OSError),
// a refused grid as ValueError.
PyGrid readGridFile(const std::string& path, std::optional<int> nx, std::optional<int> ny) {
  WholeGrid whole;
  {
    py::gil_scoped_release released;
    Headless machine;
    // A trial opening ahead of the real read, outside the try, so that a file that cannot be
    // opened is told apart from one with unusable contents. The name is split first because path
    // may carry a variable or band after the file name, as in "DEM.TIF:2".
    if (!platform::FileReader().open(splitGridFileName(path).file)) throw FileRefused{"NO FILE: " + path};
    try {
      if (gridFormatOf(path) == GridFormat::Text) {
        // Throwing py::value_error here needs no GIL: it is a C++ exception holding text, and
        // unwinding destroys `released`, which takes the GIL back before pybind11 sets the Python
        // error. For other formats nx and ny are ignored.
        if (!nx || !ny) throw py::value_error(path + " is a text data file: give its sizes, nx= and ny=");
        if (*nx < 1 || *ny < 1 || *nx > kMaxGridSide || *ny > kMaxGridSide)
          throw py::value_error("a text data file needs its sizes: nx and ny from 1 to " +
                                std::to_string(kMaxGridSide));
        whole = readTextGrid(path, *nx, *ny);
      } else {
        whole = readGrid(path);
      }
    } catch (const RunFailure& refused) {
      throw py::value_error(path + ": " + refused.message);
    }
  }
  PyGrid g;
  const GridShape& s = whole.shape;
  g.hasHoles = whole.hasHoles;
  // Moving the values out leaves whole.shape intact, so s stays valid for the axes below. Rows
  // come first in the shape, matching z[row, column].
  g.z = arrayOwning(std::move(whole.values), {py::ssize_t(s.rows), py::ssize_t(s.columns)});
  g.x = axis(s.columns, s.firstX, s.cellX);
  g.y = axis(s.rows, s.firstY, s.cellY);
  return g;
}

// A keyword argument as the text the menu would take for its item.
std::string settingText(const std::string& name, const py::handle& value) {
  // Must come before the number test: Python's bool is a subclass of int, so True would otherwise
  // become "1.0" instead of "Y".
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "Y" : "N";
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Numbers go through Python's float, so 30 becomes "30.0" and NumPy scalars are accepted by way
  // of __float__. An integer too large for a double raises here.
  if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value) || py::hasattr(value, "__float__"))
    return std::string(py::str(py::float_(py::reinterpret_borrow<py::object>(value))));
  throw py::type_error("setting " + name + " takes a number, a text or True/False");
}

// The "ITEM=VALUE" settings of keyword arguments: names of the records'
// items (azimuth=30), step= for both steps.
std::vector<std::string> settingsOf(const py::kwargs& settings) {
  std::vector<std::string> out;
  for (const auto& [key, value] : settings) {
    const std::string name = key.cast<std::string>();
    // "step" is handled before the name lookup and becomes two settings: step=2 gives step_x=2.0
    // and step_y=2.0.
    if (name == "step") {
      const std::string text = settingText(name, value);
      out.push_back("step_x=" + text);
      out.push_back("step_y=" + text);
      continue;
    }
    if (!recordFieldNamed(name)) throw py::type_error("no setting is called " + name);
    out.push_back(name + "=" + settingText(name, value));
  }
  // Parsed for the errors alone; the result is dropped and the texts go to runBatch. A bad value
  // is thus refused before the run starts and makes any file.
  for (const std::string& setting : out) {
    try {
      parseCommandSetting(setting);  // the menu's check of the value
    } catch (const CommandLineError& refused) {
      throw py::value_error(refused.message);
    }
  }
  return out;
}

// A complaint of a refused run, from the file it names.
bool aboutAFile(std::string_view message) {
  // The batch run hands back complaints as text, so the kind of Python exception hangs on these
  // phrases: rewording one of the messages would turn its OSError into a ValueError. The match is
  // case-sensitive, and one mark anywhere in the joined complaints is enough.
  for (std::string_view mark : {"NO FILE", "CANNOT WRITE", "CANNOT READ", "cannot make the directory"})
    if (message.find(mark) != std::string_view::npos) return true;
  return false;
}

// Turns the keyword settings into text while the GIL is held, runs the batch without it, and
// builds the list of dicts after taking it back. In between, results gather in made, complaints
// and status, which are plain C++ values.
py::list runParameterFile(const std::string& cfg, std::optional<std::string> outdir, const py::kwargs& settings) {
  CommandLine options;
  options.batchFiles = {cfg};
  if (outdir) options.outputDirectory = *outdir;
  options.settings = settingsOf(settings);
  options.quiet = true;
  std::vector<MadeFile> made;
  std::string complaints;
  int status = 0;
  {
    py::gil_scoped_release released;
    Headless machine;
    // Collects what would be reported while this object lives; two complaints A and B end up as
    // "A; B". Like the callback given to runBatch, it runs without the GIL and so must not touch
    // Python objects.
    ComplaintsTo collected([&](std::string_view message) {
      if (!complaints.empty()) complaints += "; ";
      complaints += message;
    });
    status = runBatch(options, platform::machine(), [&](const MadeFile& file) { made.push_back(file); });
  }
  // Tested after the block, with the machine gone and the GIL held. A failed run raises, so files
  // it had already made are not listed.
  if (status != 0) {
    if (aboutAFile(complaints)) throw FileRefused{complaints};
    throw py::value_error(complaints);
  }
  py::list files;
  for (const MadeFile& f : made) {
    py::dict d;
    d["path"] = f.path;
    d["kind"] = std::string(madeKindName(f.kind));
    // Both arms are wrapped as py::object because the conditional operator needs a common type.
    d["lines"] = f.lines ? py::object(py::int_(*f.lines)) : py::object(py::none());
    d["bytes"] = f.bytes;
    files.append(d);
  }
  return files;
}

// What a figure's segments fill: four floats a segment (a.u, a.v, b.u, b.v) in
// the figure's coordinates, or in real units for a figure that has them, and
// for contours the segment's level. Strips arrive in the stream's order.
class ArraySink final : public SegmentSink {
 public:
  void start(const FigureStart& figure) override {
    // Copied, so take does not depend on the FigureStart still being there; a figure without axes
    // clears those of the one before.
    axes_ = figure.axes ? std::optional<RealAxes>(*figure.axes) : std::nullopt;
  }
  void form(int, std::span<const FigureSegment>) override {}
  void take(int, std::span<const FigureSegment> strip) override {
    for (const FigureSegment& s : strip) {
      // Frame segments are left out of both arrays.
      if (s.role == SegmentRole::Frame) continue;
      const FigurePoint a = axes_ ? axes_->real(s.a) : s.a, b = axes_ ? axes_->real(s.b) : s.b;
      points.insert(points.end(), {a.u, a.v, b.u, b.v});
      // contoursOf pairs the arrays by position: with each segment kept there being a Level one,
      // levels[k] belongs to points[4k] to points[4k + 3]. A wireframe's segments have no level
      // and add nothing here.
      if (s.role == SegmentRole::Level) levels.push_back(s.level);
    }
  }

  std::vector<float> points;
  std::vector<float> levels;

 private:
  std::optional<RealAxes> axes_;
};

// The settings of a figure of an array, in the menu's own forms.
struct FigureSettings {
  float azimuth = 30, elevation = 30, heightFactor = 1;
  std::string normalization = "N";
  bool db = false;
  float cutoff = 40;
  int16_t stepY = 1, stepX = 1;
  bool hidden = true;
  Trim trim = Trim::Exact;
  float interval = 1;
  int threads = 0;
};

float finiteSetting(const char* name, double value) {
  // Tested after narrowing, because a finite double can be too large for a float: 1e39 becomes
  // infinite and is refused. At the other end 1e-60 quietly becomes 0.
  const float f = float(value);
  if (!std::isfinite(f)) raiseValue(std::string(name) + " must be a finite number within single precision");
  return f;
}

// Gives the steps as (y, x), the order of the array's indices: 4 becomes {4, 4}, and (2, 3) means
// every second row and every third column. Zero and negative steps pass the 16-bit test and are
// refused in makeArrayFigure.
std::pair<int16_t, int16_t> stepsOf(const py::object& step) {
  auto one = [](const py::handle& v) {
    const long n = v.cast<long>();
    if (n < -32768 || n > 32767) raiseValue("step must fit in 16 bits");
    return int16_t(n);
  };
  if (py::isinstance<py::int_>(step)) return {one(step), one(step)};
  const py::tuple pair = step.cast<py::tuple>();
  if (pair.size() != 2) raiseValue("step is an int or a pair (step_y, step_x)");
  return {one(pair[0]), one(pair[1])};
}

Trim trimOf(const std::string& trim) {
  if (trim == "exact") return Trim::Exact;
  if (trim == "file") return Trim::File;
  raiseValue("trim is \"exact\" or \"file\", not \"" + trim + "\"");
}

// The ParameterSet of a figure of the array: its sizes, the settings given,
// the file-making run's mode.
ParameterSet parametersOf(const GridSource& source, const FigureSettings& f) {
  // Fills in what a parameter file would have given. The steps are copied unchecked, and the
  // normalization is compared in upper case, so "max" is taken, while the error message quotes it
  // as typed.
  ParameterSet p;
  p.dataFileName = "z";
  p.outputBaseName = "Z";
  p.nx = int16_t(source.shape().columns);
  p.ny = int16_t(source.shape().rows);
  p.stepY = f.stepY;
  p.stepX = f.stepX;
  const std::string normalization = upperCase(trimBlanks(f.normalization));
  if (normalization != kNo && normalization != kToMaximumText)
    raiseValue("normalization is \"N\" or \"MAX\", not \"" + f.normalization + "\"");
  p.normalization = normalization;
  p.dbTransform = std::string(f.db ? kYes : kNo);
  p.lowerCutoffDb = f.cutoff;
  p.heightFactor = f.heightFactor;
  p.azimuthDeg = f.azimuth;
  p.elevationDeg = f.elevation;
  p.contourSpacing = f.interval;
  p.runMode = std::string(kFilesText);
  p.hiddenLine = std::string(f.hidden ? kYes : kNo);
  // With a rate of 1 on both axes, real units are simply column and row numbers; contoursOf puts
  // in the caller's spacing when x or y is given.
  p.reducedRateX = p.reducedRateY = 1;
  return p;
}

// Reads the array into a grid and makes one figure of it into the sink, as a
// file-making run makes its wireframe ("D") or its top view ("GC").
enum class ArrayFigure { Wireframe, TopView };

// Follows the order in which each step needs the last: load and check the grid, work out the page
// window from the view, project the points, then draw. Runs without the GIL, so refusals are
// RunFailures, and the segments end up in the sink.
void makeArrayFigure(GridSource& source, ParameterSet p, ArrayFigure which, const FigureSettings& f, ArraySink& sink) {
  // stepsOf lets 0 and negative steps through; they must stop here, before setRemainders and the
  // load receive them.
  if (p.stepX < 1 || p.stepY < 1) throw failure(Failure::StepBelowOne);
  setRemainders(p);
  SurfaceGrid grid;
  loadSurfaceGrid(p, source, grid);
  checkFigureNumbers(p, grid);
  FigureView view{p.heightFactor, p.azimuthDeg, p.elevationDeg};
  // The top view looks straight down, so these fixed angles replace the settings. They must be in
  // place before the window and the projection are computed from view.
  if (which == ArrayFigure::TopView) {
    view.azimuthDeg = 180;
    view.elevationDeg = 90;
  }
  PlotWindow window;
  computePlotWindow(p.nx, view, window);
  // The page comes from the window, and computeView is given the view with the page in it, so this
  // cannot move below that call.
  view.page = pageSquare(window);
  ViewTransform transform;
  ProjectedGrid projected;
  VisibilityMap visibility;
  const size_t cells = size_t(grid.pointsX + 1) * size_t(grid.stride());
  projected.stride = visibility.stride = grid.stride();
  projected.u.assign(cells, 0.0f);
  projected.v.assign(cells, 0.0f);
  computeView(view, grid, transform, projected, f.threads);
  FigureSinks sinks({&sink});
  FigureContext figure{p, grid, view, transform, projected, visibility, 1, contourInterval(p, 1)};
  figure.threads = f.threads;
  if (which == ArrayFigure::TopView) {
    figure.realUnits = true;
    generateContours(figure, sinks);
    // Contours leave before the visibility map, which is filled for the wireframe alone.
    return;
  }
  // The map is built when hidden lines are removed and the wireframe will read it; otherwise flags
  // stays empty. The question is asked with the same f.trim that figure receives below: if the two
  // differed, drawWireframe could look for a map that was not made.
  if (hiddenLineOf(p) == HiddenLine::Removed && wireframeReadsMap(grid, view.heightFactor, f.trim)) {
    visibility.flags.assign(cells, 0);
    computeVisibilityMap(grid, transform, view.heightFactor, visibility, f.threads);
  }
  figure.trim = f.trim;
  // Room for every segment at once: growing the array as it fills copies it again and again.
  const size_t segments = size_t(grid.pointsX) * size_t(std::max(0, grid.pointsY - 1)) +
                          size_t(grid.pointsY) * size_t(std::max(0, grid.pointsX - 1));
  // Four floats a segment. A grid of 4 by 3 points has 4 * 2 = 8 segments along its columns and 3
  // * 3 = 9 along its rows, so 17 segments and 68 floats. The max with 0 keeps a negative count
  // from becoming a huge size_t.
  sink.points.reserve(4 * segments);
  drawWireframe(figure, sinks);
}

py::array_t<float> segmentArray(std::vector<float>&& points) {
  // Counted before the vector is moved away: 8 floats give n = 2 and the shape (2, 2, 2), read as
  // segment, end point, coordinate.
  const py::ssize_t n = py::ssize_t(points.size() / 4);
  return arrayOwning(std::move(points), {n, 2, 2});
}

// Runs the figure without the GIL, on a headless machine, with the program's
// refusals as ValueError.
void runFigure(GridSource& source, const ParameterSet& p, ArrayFigure which, const FigureSettings& f, ArraySink& sink) {
  // The source must already be built, since its constructor needs the GIL. Declared before
  // machine, this object is destroyed after it, so the machine's mutex is free by the time the GIL
  // is waited for.
  py::gil_scoped_release released;
  Headless machine;
  try {
    makeArrayFigure(source, p, which, f, sink);
  } catch (const std::bad_alloc&) {
    // Left alone, pybind11 would raise MemoryError; as a RunFailure it reaches Python as
    // ValueError with the program's own message.
    throw failure(Failure::NotEnoughMemory);
  }
}

// Checks and converts the arguments with the GIL held, then draws. The argument z keeps the array
// alive during the run, which ArraySource needs because it holds a bare pointer into it.
py::array_t<float> wireframeOf(const py::array& z, double azimuth, double elevation, double heightFactor,
                               const std::string& normalization, bool db, double cutoff, const py::object& step,
                               bool hidden, const std::string& trim, int threads) {
  FigureSettings f;
  f.azimuth = finiteSetting("azimuth", azimuth);
  f.elevation = finiteSetting("elevation", elevation);
  f.heightFactor = finiteSetting("height_factor", heightFactor);
  f.normalization = normalization;
  f.db = db;
  f.cutoff = finiteSetting("cutoff", cutoff);
  // stepsOf returns the y step first, so the order inside tie matters.
  std::tie(f.stepY, f.stepX) = stepsOf(step);
  f.hidden = hidden;
  f.trim = trimOf(trim);
  f.threads = threads;
  ArraySource source(z);
  ArraySink sink;
  runFigure(source, parametersOf(source, f), ArrayFigure::Wireframe, f, sink);
  return segmentArray(std::move(sink.points));
}

// An axis of real values for the top view: its first value and an even step.
std::pair<float, float> evenAxis(const char* name, const py::object& values, int32_t count) {
  // Takes anything NumPy can turn into doubles, such as a list or an integer array. On failure
  // ensure gives an empty handle instead of throwing, hence the !a test below. The count is that
  // of the whole array, before the steps thin it out.
  const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
  if (!a || a.ndim() != 1 || a.shape(0) != count)
    raiseValue(std::string(name) + " must be 1-D with one value per " + (name[0] == 'x' ? "column" : "row") + " (" +
               std::to_string(count) + ")");
  const auto v = a.unchecked<1>();
  // A single value has no neighbour to measure from, so its cell is 1. The cell may be negative: a
  // falling axis is accepted.
  const double first = v(0), cell = count > 1 ? v(1) - v(0) : 1;
  // Each value is compared with the line through the first two. The tolerance is a millionth of
  // the axis length or of the first value, whichever is larger: for 0, 10, 20, 30.00002 it is 1e-6
  // * 40 = 0.00004, so the 0.00002 at the end passes, while 30.001 would be refused.
  for (py::ssize_t k = 1; k < count; ++k)
    if (std::fabs(v(k) - (first + cell * double(k))) > 1e-6 * std::max(std::fabs(cell) * count, std::fabs(first)))
      raiseValue(std::string(name) + " is not evenly spaced");
  // Equal values pass the test above with a cell of 0, so they are caught here.
  if (cell == 0) raiseValue(std::string(name) + " does not change");
  return {finiteSetting(name, first), finiteSetting(name, cell)};
}

// Works like wireframeOf, but changes the parameters for real axes before the run and renames the
// levels after it. Returns segments and levels as two arrays in the same order.
py::tuple contoursOf(const py::array& z, double interval, const py::object& x, const py::object& y,
                     const std::string& normalization, bool db, double cutoff, const py::object& step, int threads) {
  FigureSettings f;
  f.normalization = normalization;
  f.db = db;
  f.cutoff = finiteSetting("cutoff", cutoff);
  f.interval = finiteSetting("interval", interval);
  // Tested on the narrowed value, so an interval such as 1e-60, which becomes 0 as a float, is
  // refused too.
  if (f.interval == 0) raiseValue("interval must not be 0");
  std::tie(f.stepY, f.stepX) = stepsOf(step);
  f.threads = threads;
  ArraySink sink;
  ArraySource source(z);
  ParameterSet p = parametersOf(source, f);
  // The first value goes to the origin and the even step to the rate, in the order evenAxis
  // returns them.
  if (!x.is_none()) std::tie(p.realX0, p.reducedRateX) = evenAxis("x", x, source.shape().columns);
  if (!y.is_none()) std::tie(p.realY0, p.reducedRateY) = evenAxis("y", y, source.shape().rows);
  runFigure(source, p, ArrayFigure::TopView, f, sink);
  // Decibels scaled to the cut-off run from -1 to 0: the levels are named in decibels.
  if (heightScaleOf(p) == HeightScale::DecibelsToCutoff) {
    // The level is divided by the height of one interval, rounded to a whole number of intervals
    // and multiplied back. With interval 5 and cutoff 40 one interval is 0.125, so a level of
    // -0.25 is -2 intervals and becomes -10 dB. The rounding removes single-precision error, so
    // levels are exact multiples of the interval.
    const double perLevel = std::fabs(double(f.interval) / p.lowerCutoffDb);
    for (float& level : sink.levels) level = float(std::nearbyint(level / perLevel) * double(f.interval));
  }
  const py::ssize_t n = py::ssize_t(sink.levels.size());
  return py::make_tuple(segmentArray(std::move(sink.points)), arrayOwning(std::move(sink.levels), {n}));
}

}  // namespace

// The name must match that of the built extension file, or Python's import does not find its entry
// point.
PYBIND11_MODULE(_kolven, m) {
  m.doc() = "The compiled part of kolven: see the package's documentation.";
  // FileRefused and RunFailure become OSError and ValueError here. Any other exception leaves the
  // lambda and pybind11 passes it to its other translators, so py::value_error and py::type_error
  // keep their usual meaning.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const FileRefused& e) {
      PyErr_SetString(PyExc_OSError, e.message.c_str());
    } catch (const RunFailure& e) {
      PyErr_SetString(PyExc_ValueError, e.message.c_str());
    }
  });

  // Read-only applies to the attributes, which cannot be assigned again; the elements of the
  // arrays can still be written.
  py::class_<PyGrid>(m, "Grid", "A grid as read from a file: heights z[row, column] and the real axes x and y.")
      .def_readonly("z", &PyGrid::z, "float32 heights, z[row, column]; NaN where the file has no value")
      .def_readonly("x", &PyGrid::x, "the real X of each column (east)")
      .def_readonly("y", &PyGrid::y, "the real Y of each row (north, row 0 first)")
      .def_readonly("has_holes", &PyGrid::hasHoles, "True when some point has no value")
      .def("__repr__", [](const PyGrid& g) {
        // Columns come first, against the order of z's shape: a z of shape (25, 80) prints as "80
        // x 25".
        return "<kolven.Grid " + std::to_string(g.z.shape(1)) + " x " + std::to_string(g.z.shape(0)) +
               (g.hasHoles ? " with holes>" : ">");
      });

  m.def("read_grid", &readGridFile, py::arg("path"), py::kw_only(), py::arg("nx") = py::none(),
        py::arg("ny") = py::none(),
        "read_grid(path, *, nx=None, ny=None) -> Grid\n\n"
        "Reads a grid from any file the program reads: a GeoTIFF, netCDF or other raster\n"
        "(\"FIELD.NC:temp\" names a variable, \"DEM.TIF:2\" a band), a NumPy .npy file, a CSV or\n"
        "TSV table, or the program's text data file, whose sizes nx and ny must be given.\n"
        "Raises OSError when the file cannot be read and ValueError when it holds no grid.");

  // wireframeOf overwrites the matching FigureSettings fields, so the defaults a Python caller
  // gets are those written here.
  m.def("wireframe", &wireframeOf, py::arg("z"), py::kw_only(), py::arg("azimuth") = 30.0, py::arg("elevation") = 30.0,
        py::arg("height_factor") = 1.0, py::arg("normalization") = "N", py::arg("db") = false, py::arg("cutoff") = 40.0,
        py::arg("step") = 1, py::arg("hidden") = true, py::arg("trim") = "exact", py::arg("threads") = 0,
        "wireframe(z, *, azimuth=30, elevation=30, height_factor=1, normalization='N', db=False,\n"
        "          cutoff=40, step=1, hidden=True, trim='exact', threads=0) -> ndarray\n\n"
        "The visible segments of the hidden-line wireframe of z (all of them with\n"
        "hidden=False) as a float32 array of shape (N, 2, 2): segment k runs from\n"
        "(s[k, 0, 0], s[k, 0, 1]) to (s[k, 1, 0], s[k, 1, 1]) in the figure's coordinates,\n"
        "in the order of the program's line-data file: first along each column of the\n"
        "grid, then along each row. trim='file' trims partly hidden segments as the\n"
        "line-data files do, so the array is that file's numbers; trim='exact' to where\n"
        "they meet the surface that hides them. threads=0 uses every core.");
  m.def("contours", &contoursOf, py::arg("z"), py::arg("interval"), py::kw_only(), py::arg("x") = py::none(),
        py::arg("y") = py::none(), py::arg("normalization") = "N", py::arg("db") = false, py::arg("cutoff") = 40.0,
        py::arg("step") = 1, py::arg("threads") = 0,
        "contours(z, interval, *, x=None, y=None, normalization='N', db=False, cutoff=40,\n"
        "         step=1, threads=0) -> (segments, levels)\n\n"
        "The contour lines of z at every multiple of interval, as segments of shape\n"
        "(N, 2, 2) and their levels of shape (N,), in the order of the program's top\n"
        "view (\".XY\" file). Points are in the grid's own coordinates (x = column,\n"
        "y = row), or in real units when x and y (one evenly spaced value per column\n"
        "and per row) are given. With db=True and normalization='MAX' the heights are\n"
        "decibels below the maximum and interval and levels are in decibels.");
  // Keywords other than cfg_path and outdir land in the kwargs and go through settingsOf, which
  // raises TypeError for a name it does not know.
  m.def("run", &runParameterFile, py::arg("cfg_path"), py::arg("outdir") = py::none(),
        "run(cfg_path, outdir=None, **settings) -> list[dict]\n\n"
        "The file-making run of a parameter file, as `kolven --batch` makes it: the seven\n"
        "files in outdir (the current directory when None). Keyword arguments change a\n"
        "setting after the file is read, by its name (azimuth=30, height_factor=2, db=True,\n"
        "step=2, base=\"RUN2\", ...), each checked as the menu checks it.\n"
        "Returns one dict per file made: path, kind, lines (None for a file not counted\n"
        "in lines) and bytes. Raises ValueError for a refused setting or run, OSError for\n"
        "a file that cannot be read or written.");
}
