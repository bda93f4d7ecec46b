// The bridge's folder of links ($LV_RUNDIR/dev), which it owns: each link
// COMn names the slave of a pty.
#pragma once

#include <string>

namespace lvdrv::ptybridge {

// Points `link` at `target` in one step (a new link renamed over the old
// one), so that a program never finds it missing; false with the reason.
bool ReplaceLink(const std::string& link, const std::string& target, std::string& error);

// Removes `link` when it is a symbolic link (never anything else).
void RemoveLink(const std::string& link);
// Removes `link` only while it names `target`.
void RemoveLinkTo(const std::string& link, const std::string& target);

// Removes every symbolic link in the folder (a crashed daemon's links,
// which name pty numbers other programs get now); how many went.
int RemoveStaleLinks(const std::string& folder);

}  // namespace lvdrv::ptybridge
