#pragma once

// Base of everything the player can select on a ship.
class Selectable {
public:
    static constexpr int STATE_NOT_SELECTED = 0;
    static constexpr int STATE_SELECTED = 1;
    static constexpr int STATE_POTENTIAL = 2;

    virtual ~Selectable() = default;
    virtual void SetSelected(int state) { selectedState = state; }
    virtual int GetSelected() const { return selectedState; }

    int selectedState = STATE_NOT_SELECTED;
};
