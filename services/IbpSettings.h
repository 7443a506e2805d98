#pragma once

#include "platform/HttpPost.h"

#include <QString>

/// The IBPindex service's root address, ending in "/", from the implementation settings (a
/// missing "/" is added).
QString ibpIndexBase();

/// The time-outs of one IBPindex request: the setting's total (120 s by default) and at most
/// 15 s to connect.
platform::HttpTimeouts ibpIndexTimeouts();
