#pragma once
// OpenGL 3.3 core entry points, straight from the vendor-neutral GL library. Private to the
// window module.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
