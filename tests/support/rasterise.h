#pragma once

// Whether the frames from the next one on reach the display's pixels. Off, the
// game still runs and issues every drawing call (the text layer still records
// each text, the screen shake still draws its numbers), but the display's
// rasteriser drops them: for the frames no test reads, which on the software
// rasteriser are most of a drawn run's time. Nothing happens while the display
// cannot be told (every frame is then drawn).
namespace rasterise {

void Frames(bool on);

// Off for a scope, on again after it.
class Off {
public:
    Off() { Frames(false); }
    ~Off() { Frames(true); }
    Off(const Off &) = delete;
    Off &operator=(const Off &) = delete;
};

}  // namespace rasterise
