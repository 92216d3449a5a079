#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <string>

#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "run/generation_driver.h"
#include "support/crlf_lines.h"
#include "support/grid_text.h"
#include "support/refusal.h"
#include "support/scratch_directory.h"

// Memory that runs out while a figure is made, on any thread and however many
// cores the machine has: once armed, every allocation beyond a few kilobytes
// fails, as it would with the memory all taken. (Room kept from an earlier
// figure may carry a figure a little way first.)
namespace {

std::atomic<bool> largeAllocationsFail{false};
constexpr std::size_t kLargeAllocation = 4096;

}  // namespace

void* operator new(std::size_t size) {
  if (size >= kLargeAllocation && largeAllocationsFail.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The form that returns null, which the library's temporary buffers take: its
// memory goes back through the delete below too, so it comes from malloc as well.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size >= kLargeAllocation && largeAllocationsFail.load(std::memory_order_relaxed)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
// The pair of the new above: GCC takes the free for one of memory from new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace kolven {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entriesHere() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

// The figure in which memory runs out is named; the files finished before it
// stay, the old ones after it too, and no unfinished file is left.
TEST(FigureMemory, RunningOutNamesTheFigureAndKeepsTheFiles) {
  struct Case {
    FigureKind failingFigure;
    const char* message;
    std::set<std::string> madeNew;  // the rest keep their old contents
  };
  const Case cases[] = {
      {FigureKind::Wireframe, "NOT ENOUGH MEMORY TO MAKE RUN.XYA", {}},
      {FigureKind::Contours, "NOT ENOUGH MEMORY TO MAKE RUN.XYC", {"RUN.XYA", "RUN.PKA"}},
      {FigureKind::TopView,
       "NOT ENOUGH MEMORY TO MAKE RUN.XY",
       {"RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC", "RUN.XYB", "RUN.PKB"}},
  };
  const std::set<std::string> outputs{"RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC", "RUN.XYB", "RUN.PKB", "RUN.XY"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform::Machine machine;
    platform::ScriptedPresenter keys;
    machine.presenter = &keys;
    platform::ScopedMachine installed{machine};
    kolven::testing::ScratchDirectory scratch{"memory"};
    kolven::testing::CurrentDirectory inScratch{scratch.path()};
    kolven::testing::writeBytes("GRID.DAT", kolven::testing::gridText(120));
    for (const std::string& name : outputs) kolven::testing::writeBytes(name, "old\r\n");

    ParameterSet p;
    p.dataFileName = "GRID.DAT";
    p.outputBaseName = "RUN";
    p.nx = p.ny = 120;
    p.stepX = p.stepY = 1;
    p.normalization = "N";
    p.dbTransform = "N";
    p.heightFactor = 1.5f;
    p.azimuthDeg = 30;
    p.elevationDeg = 30;
    p.contourSpacing = 1;
    p.runMode = "S";
    p.hiddenLine = "Y";
    p.reducedRateX = p.reducedRateY = 1;
    LastRun driver;
    RunReports reports;
    reports.figureStarts = [&](FigureKind kind) {
      if (kind == c.failingFigure) largeAllocationsFail = true;
    };
    const std::optional<std::string> refused = kolven::testing::refusalOf([&] { startRun(p, driver, reports); });
    largeAllocationsFail = false;

    EXPECT_EQ(refused, c.message);
    EXPECT_EQ(entriesHere().size(), outputs.size() + 1) << "an unfinished file is left";
    for (const std::string& name : outputs) {
      const std::string bytes = kolven::testing::readBytes(name);
      if (c.madeNew.count(name))
        EXPECT_GT(kolven::testing::crlfLines(bytes).size(), 100u) << name;
      else
        EXPECT_EQ(bytes, "old\r\n") << name;
    }
  }
}

}  // namespace
}  // namespace kolven
