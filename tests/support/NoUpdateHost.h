#pragma once

// An update host on 127.0.0.1 where nothing listens: the update check of a test window fails
// at once without leaving the machine. Tests that want an update site start their own.
inline constexpr char kNoUpdateHost[] = "127.0.0.1:1";
