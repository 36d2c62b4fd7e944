#pragma once

// Off-screen render targets whose colour buffer can be drawn as a texture.

// The enums here are of type int: a caller may hand in any number, and the functions
// refuse one outside their list (an enum of its own range could not even hold it).
enum FramebufferColorType : int {
    FBCOLOR_RGB8 = 1,
    FBCOLOR_RGBA8 = 2,
};

int framebuffer_supported(void);
int framebuffer_create(int width, int height, FramebufferColorType color_type, int depth_bits,
                       int stencil_bits);
void framebuffer_destroy(int framebuffer_id);
int framebuffer_width(int framebuffer_id);
int framebuffer_height(int framebuffer_id);
// 0 makes the display the render target again.
void framebuffer_bind(int framebuffer_id);
// A read-only texture showing the colour buffer.
int framebuffer_get_texture(int framebuffer_id);
void framebuffer_set_antialias(int framebuffer_id, int on);
void framebuffer_discard_data(int framebuffer_id);
