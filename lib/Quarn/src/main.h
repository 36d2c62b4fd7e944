#pragma once

// The engine's own main: starts the services in a fixed order, runs the
// game's entry point and stops the services again.

// The game's entry point.  argv holds argc UTF-8 strings followed by a null
// pointer.  Called once, on the main thread, with every service running.
int quarn_main(int argc, const char **argv);

// Starts the services, runs quarn_main and stops the services.  Answers 2
// when a service fails to start (everything started so far is stopped
// again), otherwise the game's result, any value but 0 and 1 becoming 1.
int quarn__main(int argc, const char **argv);

// The start-up of quarn__main on its own (1 on success, 0 on failure, with
// the same unwinding) and its shut-down on its own.
int init_all(void);
void cleanup_all(void);

// The services start-up brings up.  Tests swap in their own to watch the
// order and to make a service fail.
struct EngineServices {
    int (*thread_init)(void);
    void (*thread_cleanup)(void);
    void (*time_init)(void);
    int (*sys_file_init)(void);
    void (*sys_file_cleanup)(void);
    int (*graphics_init)(void);
    void (*graphics_cleanup)(void);
    int (*input_init)(void);
    void (*input_cleanup)(void);
    void (*resource_init)(void);
    void (*resource_cleanup)(void);
    void (*sound_init)(void);
    void (*sound_cleanup)(void);
    int (*userdata_init)(void);
    void (*userdata_cleanup)(void);
};

// Replaces the services (copied); null restores the engine's own.
void main_set_services(const EngineServices *services);
