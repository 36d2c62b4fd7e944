#pragma once

// A countdown in game time: it advances by the frame clock's speed factor, so
// it slows, speeds up and stops with the game.  Times given in ints are
// milliseconds; the running time and the goal are seconds.
class TimerHelper {
public:
    TimerHelper(int min, int max);

    // -1 draws a new goal from the range; any other value is a goal in seconds.
    void Start(int time);
    void Update();
    // True once the goal has been passed; a looping timer restarts from 0.
    bool Done();
    bool Running() const { return running; }
    void Stop() { running = false; }
    void SetMaxTime(float max);
    void ResetMinMax(int min, int max);
    float CurrentTime() const { return currTime; }
    float CurrentGoal() const { return currGoal; }
    float Progress() const { return currTime / currGoal; }
    float TimeLeft() const { return currGoal - currTime; }
    void SetLoop(bool l) { loop = l; }
    void SetCurrentTime(float t) { currTime = t; }

    int maxTime;
    int minTime;
    float currTime;
    float currGoal;
    bool loop;
    bool running;

private:
    float NewGoal() const;
};
