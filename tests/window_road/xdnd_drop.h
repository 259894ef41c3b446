#pragma once
// A drag source of the XDND protocol that drops files, as a file manager
// does: the window under a point of the screen that says it is XdndAware is
// entered, offered "text/uri-list" and asked at that point; once its status
// accepts, the drop follows, the selection XdndSelection answers the
// target's request with the list, and XdndFinished ends the drop.
#include <string>

#include "window_road/x_display.h"

namespace tolvana::window_road {

// The uri-list of one file: "file://" and its path with the characters
// outside the unreserved set and "/" as %XX, ended by CR LF.
std::string FileUriList(const std::string& path);

// Drops `uriList` at the screen point x, y. False with `failure` set when no
// window there is XdndAware, the target refused, or a step of the protocol
// did not come before `bound` was over.
bool DropUriList(XDisplay& x, int rootX, int rootY, const std::string& uriList, std::string& failure,
                 const testing::WorkBound& bound);

}  // namespace tolvana::window_road
