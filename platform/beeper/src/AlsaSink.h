#pragma once
// The default ALSA playback device.
#include <memory>

#include "Sink.h"

namespace beeper {

std::unique_ptr<Sink> makeAlsaSink();

}  // namespace beeper
