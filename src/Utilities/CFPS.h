#pragma once

// The frame clock: the speed factor by which every timer, animation and
// movement advances, the unpaused game time and the frame rate.
class CFPS {
public:
    // Milliseconds on a monotonic clock.
    using ClockSource = double (*)();

    static CFPS FPSControl;

    // Replaces the clock (tests drive it by hand); null restores the engine's.
    static void SetClockSource(ClockSource clock);

    double GetTime();
    void OnLoop();
    void OnLoopUnpaused();
    float GetUnpausedTime() const { return RunningTime; }
    float GetSpeedFactor() const { return SpeedFactor; }
    int GetFPS() const { return NumFrames; }
    void IncreaseSpeedLevel();
    void DecreaseSpeedLevel();
    void NormalSpeedLevel() { speedLevel = 0; }
    void OnRender() {}

    float RunningTime;
    double OldTime;
    double LastTime;
    float SpeedFactor;
    int NumFrames;
    int Frames;
    int speedLevel;
};
