// WGL: the window's pixel format and OpenGL context, made on the thread that
// opens the display while the window thread waits, and contexts for
// background shader compilation.  opengl32.dll is loaded at run time so that
// a machine without it still starts (and answers "no back end").

#include "sysdep/windows/wgl.h"

#include <cstring>

#include "sysdep/opengl/opengl.h"
#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "sysdep/windows/window-layer.h"
#include "sysdep/windows/window-state.h"

namespace {

// From the WGL_ARB_pixel_format and WGL_ARB_multisample extensions.
constexpr int kDrawToWindow = 0x2001;
constexpr int kAcceleration = 0x2003;
constexpr int kSupportOpenGL = 0x2010;
constexpr int kDoubleBuffer = 0x2011;
constexpr int kPixelType = 0x2013;
constexpr int kColorBits = 0x2014;
constexpr int kRedBits = 0x2015;
constexpr int kGreenBits = 0x2017;
constexpr int kBlueBits = 0x2019;
constexpr int kDepthBits = 0x2022;
constexpr int kStencilBits = 0x2023;
constexpr int kGenericAcceleration = 0x2026;
constexpr int kFullAcceleration = 0x2027;
constexpr int kTypeRGBA = 0x202B;
constexpr int kSampleBuffers = 0x2041;
constexpr int kSamples = 0x2042;

using CreateContextFn = HGLRC(WINAPI *)(HDC);
using DeleteContextFn = BOOL(WINAPI *)(HGLRC);
using GetCurrentContextFn = HGLRC(WINAPI *)(void);
using GetProcAddressFn = PROC(WINAPI *)(LPCSTR);
using MakeCurrentFn = BOOL(WINAPI *)(HDC, HGLRC);
using SwapIntervalFn = BOOL(WINAPI *)(int);
using ChoosePixelFormatARBFn = BOOL(WINAPI *)(HDC, const int *, const FLOAT *, UINT, int *,
                                              UINT *);
using GetExtensionsStringFn = const char *(WINAPI *)(HDC);
using GetIntegervFn = void(WINAPI *)(unsigned, int *);
using GetStringiFn = const unsigned char *(WINAPI *)(unsigned, unsigned);
using GetStringFn = const unsigned char *(WINAPI *)(unsigned);

// The module and the entry points below are set and cleared together by wgl_load() and
// wgl_unload(). The swap-interval function is the exception: it comes from the driver and is
// looked up anew for each window context.
HMODULE opengl32_handle;
CreateContextFn p_wglCreateContext;
DeleteContextFn p_wglDeleteContext;
GetCurrentContextFn p_wglGetCurrentContext;
GetProcAddressFn p_wglGetProcAddress;
MakeCurrentFn p_wglMakeCurrent;
SwapIntervalFn p_wglSwapIntervalEXT;

// The window's own context. It is atomic because code on other threads asks whether it exists; the
// device context beside it is held from a successful init_window_wgl() until wgl_release().
std::atomic<HGLRC> wgl_context;
HDC wgl_context_dc;

// wglGetProcAddress answers only while a context is current on the calling thread, so this must
// run between making a context current and releasing it.
template <typename Fn>
Fn wgl_entry(const char *name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(p_wglGetProcAddress(name)));
}

// `name` as a whole word of a space-separated list.
bool has_word(const char *list, const char *name)
{
    const size_t length = std::strlen(name);
    if (!list || length == 0) {
        return false;
    }
    // A hit inside a longer word is passed over and the search goes on one character later:
    // "WGL_ARB_pixel_format" is not found in "WGL_ARB_pixel_format_float", where '_' follows the
    // match.
    for (const char *s = std::strstr(list, name); s; s = std::strstr(s + 1, name)) {
        if ((s == list || s[-1] == ' ') && (s[length] == ' ' || s[length] == '\0')) {
            return true;
        }
    }
    return false;
}

// Without a window thread nobody waits, and leaving the event set would let a later window thread
// run on before its context is ready.
void signal_window_thread(void)
{
    if (window_thread) {
        SetEvent(setpixelformat_event);
    }
}

void pump_thread_messages(void)
{
    MSG msg;
    while (PeekMessageU(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageU(&msg);
    }
}

// A format from wglChoosePixelFormatARB, which a probe window's context has
// to offer first; 0 when none.
int choose_with_probe(HDC dc, const PIXELFORMATDESCRIPTOR &pfd)
{
    // A window's pixel format can be set only once, so a throwaway window takes the plain format
    // needed to get a first context. The real window stays untouched until the final choice is
    // known.
    HWND probe = CreateWindowU(wgl_pixel_format_hack_class, window_title ? window_title : "",
                               WS_POPUP | WS_DISABLED, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    if (!probe) {
        return 0;
    }
    pump_thread_messages();
    int format = 0;
    HDC probe_dc = GetDC(probe);
    if (probe_dc) {
        PIXELFORMATDESCRIPTOR probe_pfd;
        const int probe_format = ChoosePixelFormat(probe_dc, &pfd);
        if (probe_format
            && DescribePixelFormat(probe_dc, probe_format, sizeof(probe_pfd), &probe_pfd)
            && SetPixelFormat(probe_dc, probe_format, &probe_pfd)) {
            HGLRC probe_context = p_wglCreateContext(probe_dc);
            if (probe_context) {
                if (p_wglMakeCurrent(probe_dc, probe_context)) {
                    const auto choose =
                        wgl_has_extension(probe_dc, "WGL_ARB_pixel_format")
                            ? wgl_entry<ChoosePixelFormatARBFn>("wglChoosePixelFormatARB")
                            : nullptr;
                    // The first pass asks for full acceleration and the second for generic
                    // acceleration. The query goes to the real window's device context, although
                    // the probe's context is the one that is current.
                    for (int pass = 0; choose && pass < 2 && !format; pass++) {
                        int attributes[32];
                        wgl_choose_attributes(window_attrs.depth_bits,
                                              window_attrs.stencil_bits,
                                              window_attrs.multisample_samples, pass == 0,
                                              attributes, 32);
                        int found = 0;
                        UINT count = 0;
                        if (choose(dc, attributes, nullptr, 1, &found, &count) && count > 0) {
                            format = found;
                        }
                    }
                    // The teardown runs in reverse order of the setup, each step inside the branch
                    // that made its object, so a failure at any depth releases just what exists.
                    p_wglMakeCurrent(nullptr, nullptr);
                }
                p_wglDeleteContext(probe_context);
            }
        }
        ReleaseDC(probe, probe_dc);
    }
    DestroyWindow(probe);
    pump_thread_messages();
    return format;
}

// The common way out of init_window_wgl(). The signal matters as much as the release: the window
// thread waits for it before reading messages, and windows_close_window() would otherwise wait
// forever for that thread to end.
GraphicsError fail_setup(HWND window, HDC dc, GraphicsError error)
{
    if (dc) {
        ReleaseDC(window, dc);
    }
    signal_window_thread();
    return error;
}

}  // namespace

bool wgl_load(void)
{
    // Starting from the unloaded state keeps a repeated load from holding the library twice.
    wgl_unload();
    opengl32_handle = LoadLibraryU("opengl32.dll");
    if (!opengl32_handle) {
        return false;
    }
    p_wglCreateContext = windows_module_entry<CreateContextFn>(opengl32_handle, "wglCreateContext");
    p_wglDeleteContext = windows_module_entry<DeleteContextFn>(opengl32_handle, "wglDeleteContext");
    p_wglGetCurrentContext =
        windows_module_entry<GetCurrentContextFn>(opengl32_handle, "wglGetCurrentContext");
    p_wglGetProcAddress =
        windows_module_entry<GetProcAddressFn>(opengl32_handle, "wglGetProcAddress");
    p_wglMakeCurrent = windows_module_entry<MakeCurrentFn>(opengl32_handle, "wglMakeCurrent");
    if (!p_wglCreateContext || !p_wglDeleteContext || !p_wglGetCurrentContext
        || !p_wglGetProcAddress || !p_wglMakeCurrent) {
        wgl_unload();
        return false;
    }
    return true;
}

// Clearing the pointers lets later callers see that nothing is loaded;
// create_gl_shader_compilation_context() and wgl_set_swap_interval() test them before calling.
void wgl_unload(void)
{
    windows_unload_module(opengl32_handle);
    p_wglCreateContext = nullptr;
    p_wglDeleteContext = nullptr;
    p_wglGetCurrentContext = nullptr;
    p_wglGetProcAddress = nullptr;
    p_wglMakeCurrent = nullptr;
    p_wglSwapIntervalEXT = nullptr;
}

bool wgl_loaded(void)
{
    return opengl32_handle != nullptr;
}

HGLRC windows_wgl_context(void)
{
    return wgl_context;
}

bool opengl_display_has_context(void)
{
    return wgl_context != nullptr;
}

void *wglGetProcAddress_wrapper(const char *name)
{
    void *function = reinterpret_cast<void *>(p_wglGetProcAddress(name));
    // wglGetProcAddress knows extensions and newer functions, but the OpenGL 1.1 functions are
    // plain exports of the library, so both places have to be asked.
    if (!function) {
        function = reinterpret_cast<void *>(GetProcAddress(opengl32_handle, name));
    }
    return function;
}

// Needs a context current on the calling thread. The WGL list is tried first and the GL list after
// it, since a name may belong to either.
int wgl_has_extension(HDC dc, const char *name)
{
    static const char *const kStringFunctions[] = {
        "wglGetExtensionsString", "wglGetExtensionsStringARB", "wglGetExtensionsStringEXT"};
    for (const char *function_name : kStringFunctions) {
        const auto get = wgl_entry<GetExtensionsStringFn>(function_name);
        if (get) {
            if (has_word(get(dc), name)) {
                return 1;
            }
            // The first string function that exists settles the WGL part; a name missing from its
            // list goes on to the GL lists below.
            break;
        }
    }
    const auto get_integer = windows_module_entry<GetIntegervFn>(opengl32_handle, "glGetIntegerv");
    const auto get_stringi = wgl_entry<GetStringiFn>("glGetStringi");
    // Newer contexts list extensions one by one, and core ones no longer offer the single string,
    // so the indexed list is final where available.
    if (get_integer && get_stringi) {
        int count = 0;
        get_integer(GL_NUM_EXTENSIONS, &count);
        for (int i = 0; i < count; i++) {
            const auto *extension = reinterpret_cast<const char *>(get_stringi(GL_EXTENSIONS, i));
            if (extension && std::strcmp(extension, name) == 0) {
                return 1;
            }
        }
        return 0;
    }
    const auto get_string = windows_module_entry<GetStringFn>(opengl32_handle, "glGetString");
    if (get_string) {
        return has_word(reinterpret_cast<const char *>(get_string(GL_EXTENSIONS)), name) ? 1 : 0;
    }
    return 0;
}

// Fills the classic descriptor used for the probe window and for the ChoosePixelFormat fallback.
// The color depth is 24 for three channels of 8 bits; a depth of 0 becomes "don't care", so that
// formats with a depth buffer remain eligible.
void wgl_pixel_format_request(int depth_bits, int stencil_bits, PIXELFORMATDESCRIPTOR *pfd)
{
    std::memset(pfd, 0, sizeof(*pfd));
    pfd->nSize = sizeof(*pfd);
    pfd->nVersion = 1;
    pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    if (depth_bits == 0) {
        pfd->dwFlags |= PFD_DEPTH_DONTCARE;
    }
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cColorBits = 24;
    pfd->cRedBits = 8;
    pfd->cGreenBits = 8;
    pfd->cBlueBits = 8;
    pfd->cDepthBits = static_cast<BYTE>(depth_bits);
    pfd->cStencilBits = static_cast<BYTE>(stencil_bits);
}

// Answers the number of entries without the closing 0: one sample gives 11 pairs and so 22, four
// samples give 13 pairs and so 26. The capacity must be at least 1, as the 0 is always written.
int wgl_choose_attributes(int depth_bits, int stencil_bits, int samples, bool full_acceleration,
                          int *list, int capacity)
{
    const int pairs[][2] = {
        {kDrawToWindow, 1}, {kSupportOpenGL, 1}, {kDoubleBuffer, 1}, {kPixelType, kTypeRGBA},
        {kColorBits, 24},   {kRedBits, 8},       {kGreenBits, 8},    {kBlueBits, 8},
        {kDepthBits, depth_bits}, {kStencilBits, stencil_bits},
    };
    int n = 0;
    auto add = [&](int key, int value) {
        // The strict comparison keeps one slot free for the closing 0. With a capacity of 32, a
        // pair starting at 28 is stored and one starting at 30 is dropped.
        if (n + 2 < capacity) {
            list[n++] = key;
            list[n++] = value;
        }
    };
    for (const auto &pair : pairs) {
        add(pair[0], pair[1]);
    }
    if (samples >= 2) {
        add(kSampleBuffers, 1);
        add(kSamples, samples);
    }
    add(kAcceleration, full_acceleration ? kFullAcceleration : kGenericAcceleration);
    list[n] = 0;
    return n;
}

// Must run on the thread that will draw, since the context is made current here and stays so.
// Every way out signals the window thread exactly once, and a failure leaves neither a context nor
// a device context behind.
GraphicsError init_window_wgl(void)
{
    HWND window = current_window;
    HDC dc = GetDC(window);
    if (!dc) {
        return fail_setup(window, nullptr, GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    }
    PIXELFORMATDESCRIPTOR pfd;
    wgl_pixel_format_request(window_attrs.depth_bits, window_attrs.stencil_bits, &pfd);
    int format = choose_with_probe(dc, pfd);
    // Without the ARB function or a match from it, the system's own nearest match has to do.
    if (!format) {
        format = ChoosePixelFormat(dc, &pfd);
    }
    if (!format) {
        return fail_setup(window, dc, GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    }
    PIXELFORMATDESCRIPTOR chosen;
    // ChoosePixelFormat answers the nearest format, which may fall short of the request, so the
    // real numbers are checked before the format is fixed: a request for 24 depth bits is refused
    // if the format has 16.
    if (!DescribePixelFormat(dc, format, sizeof(chosen), &chosen) || chosen.cRedBits < 8
        || chosen.cGreenBits < 8 || chosen.cBlueBits < 8
        || chosen.cDepthBits < window_attrs.depth_bits
        || chosen.cStencilBits < window_attrs.stencil_bits
        || !SetPixelFormat(dc, format, &chosen)) {
        return fail_setup(window, dc, GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    }
    ReleaseDC(window, dc);
    dc = GetDC(window);
    if (!dc) {
        return fail_setup(window, nullptr, GRAPHICS_ERROR_UNKNOWN);
    }
    // Only legacy contexts are made here; a core profile is refused.
    if (window_attrs.desired_opengl_major >= 3) {
        return fail_setup(window, dc, GRAPHICS_ERROR_UNKNOWN);
    }
    HGLRC context = p_wglCreateContext(dc);
    if (!context) {
        return fail_setup(window, dc, GRAPHICS_ERROR_UNKNOWN);
    }
    if (!p_wglMakeCurrent(dc, context)) {
        p_wglDeleteContext(context);
        return fail_setup(window, dc, GRAPHICS_ERROR_UNKNOWN);
    }
    wgl_context = context;

    // A pointer left from an earlier context may not suit this one, so it is dropped even if the
    // extension turns out to be missing.
    p_wglSwapIntervalEXT = nullptr;
    if (wgl_has_extension(dc, "WGL_EXT_swap_control")) {
        p_wglSwapIntervalEXT = wgl_entry<SwapIntervalFn>("wglSwapIntervalEXT");
        if (p_wglSwapIntervalEXT) {
            p_wglSwapIntervalEXT(window_attrs.vsync ? 1 : 0);
        }
    }

    // The loader resolves its functions through the current context, so this has to follow
    // wglMakeCurrent and precede the GL calls below.
    opengl_lookup_functions(wglGetProcAddress_wrapper);
    opengl_enable_debug(window_attrs.use_opengl_debug);
    if (!opengl_init(window_width, window_height, OPENGL_FEATURE_NO_SEPARATE_SHADERS)) {
        // The context is detached before it is deleted, and the shared pointer cleared so that a
        // following wgl_release() does not delete it again.
        p_wglMakeCurrent(nullptr, nullptr);
        p_wglDeleteContext(context);
        wgl_context = nullptr;
        return fail_setup(window, dc, GRAPHICS_ERROR_BACKEND_TOO_OLD);
    }
    opengl_set_compile_context_callback(create_gl_shader_compilation_context);
    if (window_attrs.multisample) {
        quarn::glEnable(GL_MULTISAMPLE);
    } else {
        quarn::glDisable(GL_MULTISAMPLE);
    }
    // Kept rather than released, because the frame swap and the context go on using it.
    wgl_context_dc = dc;
    signal_window_thread();
    return GRAPHICS_ERROR_SUCCESS;
}

// Call it on the thread where the context is current and while current_window is still set:
// opengl_cleanup() needs the context, and ReleaseDC needs the window. Calling it with nothing set
// up does nothing.
void wgl_release(void)
{
    if (wgl_context) {
        opengl_cleanup();
        p_wglMakeCurrent(nullptr, nullptr);
        p_wglDeleteContext(wgl_context);
        wgl_context = nullptr;
    }
    if (wgl_context_dc) {
        ReleaseDC(current_window, wgl_context_dc);
        wgl_context_dc = nullptr;
    }
}

HDC wgl_window_dc(void)
{
    return wgl_context_dc;
}

void wgl_set_swap_interval(int interval)
{
    if (wgl_context && p_wglSwapIntervalEXT) {
        p_wglSwapIntervalEXT(interval);
    }
}

int create_gl_shader_compilation_context(void)
{
    // The current context belongs to the thread, so a thread that already has one, such as the
    // drawing thread, needs no other.
    if (wgl_context && p_wglGetCurrentContext && p_wglGetCurrentContext()) {
        return 1;
    }
    HWND window = current_window;
    if (!window || !p_wglCreateContext) {
        return 0;
    }
    HDC dc = GetDC(window);
    if (!dc || window_attrs.desired_opengl_major >= 3) {
        return 0;
    }
    // On success the new context stays current on the calling thread, which can then issue GL
    // calls of its own.
    HGLRC context = p_wglCreateContext(dc);
    if (!context) {
        return 0;
    }
    if (!p_wglMakeCurrent(dc, context)) {
        p_wglDeleteContext(context);
        return 0;
    }
    return 1;
}
