#pragma once

// The first-run list of languages; picking one stores it in the settings,
// switches the texts and closes the list.
class LanguageChooser {
public:
    LanguageChooser();

    void OnInit();
    void Open();
    void OnLoop();
    void OnRender();
    // Game pixels.
    void MouseMove(int x, int y);
    void MouseClick(int x, int y);

    bool bOpen = false;
};
