// Linked into the tests that open a GL context. Mesa and SDL unload their modules at
// shutdown, so the leak report at exit could only show their blocks as frames of
// unknown modules, which no suppression can name. Keeping every module loaded lets
// the report name them and the suppressions file match them.
extern "C" int dlclose(void *)
{
    return 0;
}
