#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics_plane.h"
#include "platform/key.h"
#include "platform/line_raster.h"

// The platform operations the system calls: display, keyboard, clock. Files are
// in files.h. Everything acts on the installed Machine.
namespace kolven::platform {

// Display
void clearScreen();  // text and graphics
void locate(int row, int column);
void setTextColour(int colour);
void writeText(std::string_view bytes);
void writeLine(std::string_view bytes = {});  // text, then a line end (row 25: scrolls)
// locate, then writeText; with a colour, that colour is set in force first.
void writeAt(int row, int column, std::string_view bytes);
void writeAt(int row, int column, int colour, std::string_view bytes);
void functionKeyLineOff();
void setViewport(int left, int top, int right, int bottom);
void setWorldWindow(double left, double top, double right, double bottom);
void drawLine(double x1, double y1, double x2, double y2, int colour);
// Lines drawn in order, their pixels found beforehand (on any thread) with the
// LineRaster of the viewport and window in force.
void drawLines(const LineBatch& batch);
LineRaster lineRaster();
void drawBox(double x1, double y1, double x2, double y2, int colour);
void fillBox(double x1, double y1, double x2, double y2, int colour);
// Viewport = the whole screen, world window = its own pixels.
void resetScreenWindow();

// Keyboard
Key waitKey();
// A key already waiting, without blocking; never one from a key script.
std::optional<Key> pollKey();
// Whether keys come in while the program draws (a window), not only when it
// asks for them (a key script).
bool keysComeWhileDrawing();
// While on, the pointer's drags and wheel come as keys.
void acceptPointer(bool on);
// While on, the window shows the screen only at showScreen and while waiting
// for a key, not part-drawn while the program computes.
void showWholeFrames(bool on);
// Shows the screen as it stands now, without waiting for a key.
void showScreen();
// Writes the prompt at the cursor, echoes the typing (Backspace edits, up to
// column 77 of the row) and returns the typed bytes when Enter is pressed.
// Enter ends the row with a line end, which on row 25 scrolls the text up.
std::string readLine(std::string_view prompt = "? ");
void bell();
// Stop check while computing: may throw StopSignal (F10).
void checkStop();

// Clock: today as yyyy-mm-dd.
std::string today();
// A steady clock in microseconds, for timing what the program draws.
int64_t steadyMicroseconds();

}  // namespace kolven::platform
