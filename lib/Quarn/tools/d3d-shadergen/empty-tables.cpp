// The generator is linked with empty tables: it makes the real ones.

#include "sysdep/windows/d3d-shader.h"

extern const D3DPrecompiledShader default_vs_bytecode[3][5][3][2] = {};
extern const D3DPrecompiledShader default_ps_bytecode[5][3][2][5] = {};
extern const D3DPrecompiledShader safe_clear_vs_bytecode = {};
extern const D3DPrecompiledShader safe_clear_ps_bytecode = {};
