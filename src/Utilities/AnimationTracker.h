#pragma once

// A progress timer in game seconds: forward or backward, once or looping with
// a pause at each wrap.  It advances by the frame clock's speed factor, so it
// slows, speeds up and stops with the game.  Reaching the end never stops it:
// its owner calls Stop.
class AnimationTracker {
public:
    explicit AnimationTracker(float time = 0.0f, bool loop = false) : time(time), loop(loop) {}
    virtual ~AnimationTracker() = default;
    AnimationTracker(const AnimationTracker &) = default;
    AnimationTracker &operator=(const AnimationTracker &) = default;

    virtual void Update();

    void Start(float specific);
    // A negative start means the end.
    void StartReverse(float specific);
    void Stop(bool keepTime);
    void SetLoop(bool loop, float delay);
    // Negative: the tracker's own length, with no upper bound; otherwise over
    // `time`, kept between 0 and 1.  0 while not running.
    float Progress(float time) const;
    void SetProgress(float progress) { current_time = time * progress; }
    // 0 at both ends, 1 halfway; the opposite when inverted.
    float GetAlphaLevel(bool invert) const;

    bool Done() const { return done; }
    bool Running() const { return running; }
    bool GetReverse() const { return reverse; }
    float CurrentTime() const { return current_time; }
    void SetLength(float length) { time = length; }
    void SetCurrentTime(float t) { current_time = t; }

    float time;
    bool loop;
    float current_time = 0.0f;
    bool running = false;
    bool reverse = false;
    bool done = true;
    float loopDelay = 0.0f;
    float currentDelay = -1.0f;
};
