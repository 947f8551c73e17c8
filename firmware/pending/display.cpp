#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_pixel);
NOT_BUILT_YET(cmd_circle);
NOT_BUILT_YET(cmd_line);
NOT_BUILT_YET(cmd_box);
NOT_BUILT_YET(cmd_rbox);
NOT_BUILT_YET(cmd_cls);
NOT_BUILT_YET(cmd_font);
NOT_BUILT_YET(cmd_triangle);
NOT_BUILT_YET(cmd_arc);
NOT_BUILT_YET(cmd_polygon);
NOT_BUILT_YET(cmd_gui);
NOT_BUILT_YET(cmd_colourmap);
NOT_BUILT_YET(cmd_colour);
NOT_BUILT_YET(cmd_text);
NOT_BUILT_YET(cmd_refresh);
NOT_BUILT_YET(cmd_fill);
NOT_BUILT_YET(cmd_bezier);
NOT_BUILT_YET(cmd_mandelbrot);
NOT_BUILT_YET(fun_rgb);
NOT_BUILT_YET(fun_pixel);
NOT_BUILT_YET(fun_at);
