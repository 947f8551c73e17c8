#!/usr/bin/python3
"""The Web Browser's page view loads nothing that a page names: not from the PC's loopback, nor its files. Its
links still come back as navigations. Runs the real browser engine under a virtual X server."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

probe, plugin = sys.argv[1], sys.argv[2]
if not shutil.which("xvfb-run") or not os.path.exists(plugin):
    print("needs xvfb-run and the browser engine's plug-in")
    sys.exit(77)

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
listener.setblocking(False)
peer = f"http://127.0.0.1:{listener.getsockname()[1]}"

page = f"""<html><head><link rel="stylesheet" href="{peer}/style.css">
<script src="{peer}/script.js"></script></head><body>
<img src="{peer}/image.png"><img src="file:///etc/hostname"><img src="picture.png">
<iframe src="{peer}/frame.html"></iframe>
<script>
fetch("{peer}/fetch").catch(() => {{}});
var call = new XMLHttpRequest(); call.open("GET", "{peer}/xhr"); call.send();
navigator.sendBeacon && navigator.sendBeacon("{peer}/beacon", "x");
setTimeout(function () {{ location.href = "next.html"; }}, 300);
</script></body></html>"""

with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "page.html")
    with open(path, "w") as file:
        file.write(page)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QTWEBENGINE_DISABLE_SANDBOX="1",
                       QT_LOGGING_RULES="*.warning=false", HOME=folder, XDG_CONFIG_HOME=folder)
    result = subprocess.run(["xvfb-run", "-a", probe, plugin, path, "60000"], env=environment,
                            capture_output=True, text=True, timeout=120)

reached = []
while True:
    try:
        connection, _ = listener.accept()
    except BlockingIOError:
        break
    connection.settimeout(1)
    try:
        reached.append(connection.recv(200).split(b"\r\n")[0].decode(errors="replace"))
    except OSError:
        reached.append("(a connection)")
    connection.close()

failures = []
if "navigate http://192.168.1.50/next.html" not in result.stdout:
    failures.append("the page's script never navigated, so the engine did not run it:\n" + result.stdout +
                    result.stderr[-2000:])
if reached:
    failures.append("the page reached the PC: " + ", ".join(reached))
print("\n".join(failures) or "nothing was fetched, and the link came back as a navigation")
sys.exit(1 if failures else 0)
