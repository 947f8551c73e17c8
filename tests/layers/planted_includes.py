#!/usr/bin/env python3
"""scripts/check-layers against small trees, each with one include or call planted where the arrows forbid it."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# (file, its text, the complaint that it must raise, or None where it is allowed)
CASES = [
    ("host/devices/windows/w.cpp", '#include "host/bridge/core/core_table.h"\n', "may not include host/bridge/core/core_table.h"),
    ("host/devices/windows/w.cpp", '#include "host/editor/code_editor.h"\n', "may not include host/editor/code_editor.h"),
    ("host/bridge/b.cpp", '#include "host/devices/windows/device_window.h"\n', "may not include host/devices/windows/"),
    ("host/bridge/b.cpp", '#include "host/editor/margin.h"\n', "may not include host/editor/margin.h"),
    ("host/editor/e.cpp", '#include "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", '#include "host/devices/windows/device_window.h"\n', "may not include host/devices/windows/"),
    ("host/devices/models/m.h", '#include "firmware/sim/core_api.h"\n', "may not include firmware/sim/core_api.h"),
    ("host/interpreter/i.cpp", '#include "host/devices/windows/device_window.h"\n', "may not include host/devices/"),
    ("host/shell/s.cpp", '#include "host/bridge/core/core_table.h"\n', "may not include host/bridge/core/core_table.h"),
    ("host/interpreter/i.cpp", "void Reset() { g_CoreApi.qln_reset(); }\n", "may not call the core"),
    ("host/devices/windows/w.cpp", "#include <QWidget>\n", "may not include QWidget"),
    ("host/editor/debugger/e.cpp", '#include "host/bridge/core/core_table.h"\n', "may not include host/bridge/core/core_table.h"),
    # Spellings that a plain reading of '#include "..."' would miss.
    ("host/editor/e.cpp", '#include  "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", '  #  include "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/debugger/e.cpp", '#include "../../../firmware/sim/core_api.h"\n',
     "may not include ../../../firmware/sim/core_api.h (firmware/sim/core_api.h)"),
    ("host/interpreter/graphics/g.cpp", '#include "../../editor/margin.h"\n', "(host/editor/margin.h)"),
    ("host/devices/windows/w.cpp", "#include <firmware/sim/core_api.h>\n", "may not include firmware/sim/core_api.h"),
    ("host/interpreter/core/i.hpp", '#include "host/toolkit/window.h"\n', "may not include host/toolkit/window.h"),
    ("host/interpreter/functions/f.inc", '#include "host/bridge/engine/core_engine.h"\n', "may not include host/bridge/"),
    ("host/x.cpp", '#include "firmware/sim/core_api.h"\n', "host/x.cpp is in no box"),
    ("host/shell/s.cpp", 'extern "C" int qln_reset(void);\n', "may not call the core (qln_reset)"),
    ("host/devices/models/m.cpp", "extern \"C\" {\nint qln_console_write(const char*, int);\n}\n", "may not call the core"),
    # A project path with "." or "..", which the compiler follows out of the view through its links into the tree.
    ("firmware/system/f.cpp", '#include "firmware/../host/interpreter/frontend.h"\n',
     'may not include firmware/../host/interpreter/frontend.h (host/interpreter/frontend.h): a project path'),
    ("host/editor/e.cpp", '#include "./host/toolkit/../../firmware/sim/core_api.h"\n', "(firmware/sim/core_api.h)"),
    ("common/c.cpp", '#include "common/../platform/files.h"\n', "(platform/files.h)"),
    ("host/shell/s.cpp", '#include "host/./bridge/run/core_run.h"\n', 'without "." or ".."'),
    ("host/editor/e.cpp", "#include <../shell/host/bridge/run/core_run.h>\n", 'by <> is spelled without "." or ".."'),
    ("host/editor/e.cpp", '#include "../../../outside.h"\n', "it reaches out of the tree"),
    # A header held in a macro, whichever way the directive is written.
    ("firmware/system/f.cpp", '#define FRONTEND "host/interpreter/frontend.h"\n#include FRONTEND\n', "held in a macro"),
    ("host/editor/e.cpp", "#define AT(h) <h>\n#include AT(host/bridge/run/core_run.h)\n", "held in a macro"),
    # The other directives and spellings that include a file.
    ("host/editor/e.cpp", '#include_next "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", '#import "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", '%:include "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", '#inc\\\nlude "host/bridge/run/core_run.h"\n', "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", '#/* a */include /* b\n */ "host/bridge/run/core_run.h"\n',
     "may not include host/bridge/run/core_run.h"),
    ("host/editor/e.cpp", 'const char* open = "/*";\nint n = 1\'000;\n#include "host/bridge/run/core_run.h"\n// */\n',
     "may not include host/bridge/run/core_run.h"),
    # The firmware sees only itself and the boxes below it; the chip below it sees only the editions' table.
    ("firmware/interpreter/f.cpp", '#include "host/interpreter/value.h"\n', "may not include host/interpreter/value.h"),
    ("firmware/sim/display/d.cpp", '#include "firmware/graphics/display.h"\n', "may not include firmware/graphics/display.h"),
    # The interpreter's kernel sees the chip below it, but none of the firmware above it.
    ("firmware/interpreter/i.cpp", '#include "firmware/system/console/console.h"\n',
     "may not include firmware/system/console/console.h"),
    ("firmware/interpreter/stream/s.h", '#include "../../statements/flow/run_control.h"\n',
     "(firmware/statements/flow/run_control.h)"),
    ("firmware/interpreter/program/p.cpp", '#include "firmware/interpreter/../debugger/debugger.h"\n', "a project path"),
    ("firmware/sim/s.h", '#include "../interpreter/text.h"\n', "(firmware/interpreter/text.h)"),
    ("firmware/editions/e.h", '#include "firmware/sim/core_api.h"\n', "may not include firmware/sim/core_api.h"),
    # Above the kernel: the services and devices see only the faces of the boxes above them, which see nothing of
    # each other but those faces, and only the statements see them all.
    ("firmware/storage/s.cpp", '#include "firmware/statements/io/input.h"\n',
     "may not include firmware/statements/io/input.h"),
    ("firmware/storage/s.cpp", '#include "firmware/statements/flow/run_control.h"\n',
     "may not include firmware/statements/flow/run_control.h"),
    ("firmware/system/c.cpp", '#include "firmware/network/tcp_client.h"\n', "may not include firmware/network/"),
    ("firmware/usb/u.cpp", '#include "firmware/sound/tones.h"\n', "may not include firmware/sound/tones.h"),
    ("firmware/network/n.h", '#include "firmware/statements/io/input.h"\n', "may not include firmware/statements/"),
    ("firmware/debugger/d.cpp", '#include "firmware/system/console/console.h"\n', "may not include firmware/system/"),
    ("firmware/statements/s.cpp", '#include "firmware/debugger/debugger.h"\n', "may not include firmware/debugger/"),
    ("firmware/x.cpp", '#include "firmware/sim/core_api.h"\n', "firmware/x.cpp is in no box"),
    ("firmware/sim/s.inc", "#include <QWidget>\n", "may not include QWidget"),
    ("common/c.cpp", '#include "platform/files.h"\n', "may not include platform/files.h"),
    # What the arrows allow.
    ("host/bridge/b.cpp", '#include "firmware/sim/core_api.h"\n#include "host/toolkit/window.h"\n', None),
    ("host/shell/s.cpp", '#include "host/bridge/run/core_run.h"\n#include "host/editor/margin.h"\n'
                         '#include "host/devices/windows/device_window.h"\n', None),
    ("host/devices/windows/w.cpp", '#include "host/interpreter/frontend.h"\n#include "host/toolkit/window.h"\n', None),
    ("firmware/devices/d.cpp", '#include "firmware/sim/core_api.h"\n#include "firmware/usb/usb.h"\n'
                               '#include "firmware/system/statement_calls.h"\n#include "firmware/interpreter/text.h"\n',
     None),
    ("firmware/video/v.cpp", '#include "firmware/network/network.h"\n#include "firmware/graphics/display.h"\n', None),
    ("firmware/statements/s.cpp", '#include "firmware/network/tcp_client.h"\n#include "firmware/sound/tones.h"\n',
     None),
    ("firmware/interpreter/i.cpp", '#include "firmware/sim/sdk/flash.h"\n#include "firmware/editions/edition.h"\n'
                                   '#include "firmware/interpreter/stream/stream.h"\n#include "platform/faults.h"\n', None),
    ("firmware/statements/flow/s.cpp", '#include "firmware/interpreter/frontend.h"\n', None),
    ("firmware/sim/chip/c.cpp", '#include "firmware/editions/edition.h"\n#include "firmware/sim/sdk/gpio.h"\n'
                                '#include "common/paths.h"\n', None),
    ("host/interpreter/core/i.cpp", '#include "../functions/f.h"\n#include "host/devices/models/pins.h"\n', None),
    ("host/main.cpp", '#include "host/shell/host_main.h"\n', None),
    ("firmware/network/n.cpp", '#include "lwip/tcp.h"\n#include "common/paths.h"\n', None),
    ("host/editor/e.cpp", '/*\n#include "host/bridge/run/core_run.h"\n*/\nconst char* s = R"(*/ #include)";\n', None),
]


def check(file, text):
    with tempfile.TemporaryDirectory() as root:
        path = Path(root) / file
        path.parent.mkdir(parents=True)
        path.write_text(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout


failures = []
for file, text, complaint in CASES:
    code, output = check(file, text)
    if complaint is None and code != 0:
        failures.append(f"{file} with {text!r} was refused:\n{output}")
    elif complaint is not None and (code == 0 or complaint not in output):
        failures.append(f"{file} with {text!r} should give {complaint!r}, gave:\n{output}")
print("\n".join(failures) or f"{len(CASES)} trees judged as the arrows say.")
sys.exit(1 if failures else 0)
