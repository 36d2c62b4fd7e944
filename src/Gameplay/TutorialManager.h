#pragma once

// The scripted tutorial run.
class TutorialManager {
public:
    static TutorialManager Tutorial;

    bool Running();
    void Start();
    void Stop();
    void OnLanguageChange();
};
