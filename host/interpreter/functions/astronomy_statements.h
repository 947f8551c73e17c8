// The sky on the host interpreter: LOCATION, ASTRO, STAR and SLEW, over the shared astronomy library.
#pragma once

namespace host {

// The scan position after the keyword in each.
void StmtLocation();
void StmtAstro();
void StmtStar();
void StmtSlew();

} // namespace host
