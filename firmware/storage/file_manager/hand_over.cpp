/*
 * Defines the launch and error state shared through the header, constant-initialised so that it is
 * valid before any constructor runs.
 */
#include "firmware/storage/file_manager/hand_over.h"

namespace fw {

constinit bool fm_program_launched_from_fm = false;
constinit char fm_last_launched_bas[128] = "";
constinit bool fm_relaunch_status_valid = false;
constinit char fm_relaunch_status[256] = "";
constinit bool fm_error_location_valid = false;
constinit char fm_error_file[128] = "";
constinit int fm_error_line = 0, fm_error_char = 0;
constinit bool fm_suppress_error_output = false;

} // namespace fw
