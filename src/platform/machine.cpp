/*
 * Carries out the platform operations on one current Machine. The free functions find it through
 * machine() and hand its text, its graphics or its presenter to the code that does the work, so
 * installing another machine redirects them all at once. Without a presenter, a wait for a key
 * throws StopSignal, while polling, showing, the bell and the stop check do nothing. readLine
 * alone has logic of its own: it edits a line on top of waitKey and draws its echo straight into
 * the text layer.
 */
#include "platform/machine.h"

#include <algorithm>
#include <chrono>

#include "platform/font.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"

namespace kolven::platform {

namespace {
// Not owned: whoever installs a machine keeps it alive for as long as it is current. Null selects
// the fallback in machine().
Machine* current = nullptr;

}  // namespace

Machine& machine() {
  // Made on first use and kept until the program ends, so what is written to it stays there
  // between calls.
  static Machine fallback;
  return current ? *current : fallback;
}

void installMachine(Machine* m) { current = m; }

// Scopes may nest, each putting back the machine it found; they must therefore end in the reverse
// order of their making.
ScopedMachine::ScopedMachine(Machine& m) : previous_(current) { current = &m; }
ScopedMachine::~ScopedMachine() { current = previous_; }

void clearScreen() {
  Machine& m = machine();
  clearText(m.text);
  clearGraphics(m.graphics);
}

void locate(int row, int column) { locateText(machine().text, row, column); }
// The low four bits alone count: 17 sets colour 1.
void setTextColour(int colour) { machine().text.colour = colour & 15; }
void writeText(std::string_view bytes) { writeTextBytes(machine().text, bytes); }
void writeLine(std::string_view bytes) {
  Machine& m = machine();
  writeTextBytes(m.text, bytes);
  newLine(m.text);
}
void writeAt(int row, int column, std::string_view bytes) {
  locate(row, column);
  writeText(bytes);
}
void writeAt(int row, int column, int colour, std::string_view bytes) {
  setTextColour(colour);
  writeAt(row, column, bytes);
}
void functionKeyLineOff() { machine().functionKeyLine = false; }

void setViewport(int left, int top, int right, int bottom) {
  setViewport(machine().graphics, left, top, right, bottom);
}
void setWorldWindow(double left, double top, double right, double bottom) {
  setWorldWindow(machine().graphics, left, top, right, bottom);
}
void drawLine(double x1, double y1, double x2, double y2, int colour) {
  drawLine(machine().graphics, x1, y1, x2, y2, colour);
}
void drawLines(const LineBatch& batch) { drawBatch(machine().graphics, batch); }
LineRaster lineRaster() { return LineRaster(machine().graphics); }
void drawBox(double x1, double y1, double x2, double y2, int colour) {
  drawBox(machine().graphics, x1, y1, x2, y2, colour);
}
void fillBox(double x1, double y1, double x2, double y2, int colour) {
  fillBox(machine().graphics, x1, y1, x2, y2, colour);
}

void resetScreenWindow() {
  // Both corners are inclusive, hence the - 1; with equal viewport and window, one world unit is
  // one pixel.
  setViewport(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  setWorldWindow(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

Key waitKey() {
  Machine& m = machine();
  // No key could ever come, so the wait ends as a stop instead of blocking for good.
  if (!m.presenter) throw StopSignal{};
  return m.presenter->waitKey(m);
}

std::optional<Key> pollKey() {
  Machine& m = machine();
  if (!m.presenter) return std::nullopt;
  return m.presenter->pollKey(m);
}

bool keysComeWhileDrawing() {
  const Machine& m = machine();
  return m.presenter && m.presenter->keysComeWhileDrawing();
}

void acceptPointer(bool on) { machine().pointerInput = on; }

void showWholeFrames(bool on) { machine().wholeFrames = on; }

void showScreen() {
  Machine& m = machine();
  if (m.presenter) m.presenter->show(m);
}

std::string readLine(std::string_view prompt) {
  Machine& m = machine();
  writeTextBytes(m.text, prompt);
  // Taken after the prompt, so that a redraw starts behind it and leaves it standing.
  const int startColumn = m.text.cursorColumn;
  const int row = m.text.cursorRow;
  // The menu's entry field ends at column 77, inside its frame; nothing typed
  // may stand beyond what the menu blanks afterwards.
  constexpr int lastColumn = 77;
  std::string line;
  // A lead byte waits here for its second byte, so that a pair enters the line whole or not at
  // all; -1 when none waits.
  int pendingLead = -1;
  auto redraw = [&] {
    // Echo the line and blank the cells Backspace may have freed.
    m.text.cursorRow = row;
    m.text.cursorColumn = startColumn;
    writeTextBytes(m.text, line);
    const int end = m.text.cursorColumn;
    // Two cells are enough, as one Backspace frees at most a double-byte character. When the line
    // fills column 77, end is 78 and nothing is blanked.
    for (int c = end; c <= std::min(end + 1, lastColumn); ++c) {
      TextCell& cell = m.text.at(row, c);
      cell.code = ' ';
      cell.colour = uint8_t(m.text.colour);
    }
    m.text.cursorRow = row;
    m.text.cursorColumn = end;
  };
  for (;;) {
    const Key key = waitKey();
    // A lead byte still waiting is dropped: it was never put in the line.
    if (key.kind == KeyKind::Enter) {
      newLine(m.text);
      return line;
    }
    if (key.kind == KeyKind::Backspace) {
      pendingLead = -1;
      if (line.empty()) continue;
      // Take away a whole double-byte character.
      size_t i = 0, last = 0;
      // Found from the front, because a second byte can have the value of a lead byte and cannot
      // be told apart from behind. For one letter and one pair, i goes 0, 1, 3 and last ends at 1,
      // so the letter stays.
      while (i < line.size()) {
        last = i;
        i += (isLeadByte(uint8_t(line[i])) && i + 1 < line.size()) ? 2 : 1;
      }
      line.erase(last);
      redraw();
      continue;
    }
    if (key.kind != KeyKind::Character) continue;
    // Cells left up to and including column 77, at one cell a byte: from column 3 with 10 bytes
    // typed, 77 - 13 + 1 = 65.
    const int room = lastColumn - (startColumn + int(line.size())) + 1;
    if (pendingLead >= 0) {
      if (room >= 2) {
        line.push_back(char(pendingLead));
        line.push_back(char(key.character));
      }
      pendingLead = -1;
    } else if (isLeadByte(key.character)) {
      pendingLead = key.character;
      continue;
    } else if (key.character >= 0x20 && room >= 1) {
      line.push_back(char(key.character));
    } else {
      continue;
    }
    redraw();
  }
}

void bell() {
  Machine& m = machine();
  if (m.presenter) m.presenter->bell(m);
}

void checkStop() {
  Machine& m = machine();
  if (m.presenter) m.presenter->checkStop(m);
}

std::string today() { return machine().today; }

int64_t steadyMicroseconds() {
  using namespace std::chrono;
  // The clock's starting point is arbitrary, so only the difference of two readings means
  // anything.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kolven::platform
