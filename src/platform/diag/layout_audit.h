// The layout audit of the current frame: what a player could not see or reach on this screen.
#pragma once

#include <string>
#include <vector>

namespace plat::diag {

// One line per finding; empty when the layout is clean:
// - an active interactive element (button, slider, on-screen control) or text partly outside the
//   screen or the safe area;
// - an interactive element overlapped by another active element drawn above it (an image that
//   shows or takes the pointer, a text, a modal rect), unless the cover lies in a modal panel
//   that does not hold the element, or is the element's own descendant (a look pad, a surface
//   beneath the other controls, counts only when hidden whole);
// - a text that does not fit its rect even at its smallest size.
std::vector<std::string> AuditLayout();

}  // namespace plat::diag
