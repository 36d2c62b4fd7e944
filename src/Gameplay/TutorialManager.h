#pragma once

class LocationEvent;

// The scripted tutorial run.
class TutorialManager {
public:
    static TutorialManager Tutorial;

    bool Running();
    void Start();
    void Stop();
    void OnLanguageChange();
    // The tutorial's pending event, handed over once; null when none.
    LocationEvent *GetEvent();
};
