#pragma once

// Makes the pictures and the help text built into the program reachable under ":/"; every window
// calls it before loading its pictures. The resources live in a static library, so they must be
// pulled in by a call.
void InitResources();
