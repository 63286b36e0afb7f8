// Text measurement and fitting with the game's font, with or without a window: the renderer and
// the layout audit size texts the same way. Lines break only at "\n".
#pragma once

#include <string>
#include <vector>

namespace plat::text {

// False when no font was found or the font library did not start (said once in the log).
bool Available();
// The size in pixels of the text drawn at `px`; false without a font.
bool Measure(const std::string& text, int px, int& width, int& height);

struct Fitted {
  int px = 0;         // the size to draw at
  std::string shown;  // the text to draw: the component's own, or cut to end in an ellipsis
  bool cut = false;   // it did not fit even at the smallest size
  bool measured = false;
};
// The largest size from maxPx down to minPx at which the text fits a width x height box; failing
// that, minPx with lines dropped and shortened to end in "…".
Fitted Fit(const std::string& text, int maxPx, int minPx, float width, float height);

// White text on transparent, RGBA rows from the top; false without a font or for empty text.
bool Render(const std::string& text, int px, std::vector<unsigned char>& rgba, int& width,
            int& height);

}  // namespace plat::text
