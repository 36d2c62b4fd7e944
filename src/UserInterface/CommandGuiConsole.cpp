// The debug command console.
#include "UserInterface/CommandGui.h"

void CommandGui::RunCommand(const std::string &command) {}
void CommandGui::CheckCommandPrompt()
{
    const std::string line = inputBox.GetInput();
    if (!line.empty()) RunCommand(line);
}
