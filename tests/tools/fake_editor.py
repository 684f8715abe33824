"""An editor for the tests: changes the file it is given as a list of steps says, one step each
time it is started, and notes what it saw.

    EDITOR="python3 fake_editor.py STEPS.json" adresar-tool edit 3

STEPS.json is a list of steps; the n-th start takes the n-th (the count is kept in STEPS.json.n).
A step may hold:
  "run":     a command (a list) run first, as another window would change the book meanwhile;
  "sub":     [[pattern, replacement], ...] regular-expression substitutions in the file's text;
  "content": the file's whole new text;
  "encoding": the file's character set (utf-8 unless given);
  "exit":    the exit status (0 unless given).
Every start appends to STEPS.json.seen a line of JSON: the file's path, its permission bits, its
folder's permission bits, and its bytes in hex."""

import json
import os
import re
import stat
import subprocess
import sys

steps_path, path = sys.argv[1], sys.argv[-1]
count_path = steps_path + ".n"
n = int(open(count_path).read()) if os.path.exists(count_path) else 0
with open(count_path, "w") as f:
    f.write(str(n + 1))
with open(steps_path) as f:
    steps = json.load(f)
step = steps[n] if n < len(steps) else {}

with open(path, "rb") as f:
    data = f.read()
with open(steps_path + ".seen", "a") as f:
    f.write(json.dumps({
        "path": path,
        "mode": stat.S_IMODE(os.stat(path).st_mode),
        "folder_mode": stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode),
        "bytes": data.hex(),
    }) + "\n")

if "run" in step:
    subprocess.run(step["run"], check=True, stdout=subprocess.DEVNULL)
encoding = step.get("encoding", "utf-8")
text = data.decode(encoding)
for pattern, replacement in step.get("sub", []):
    text = re.sub(pattern, replacement, text, flags=re.M)
if "content" in step:
    text = step["content"]
if "sub" in step or "content" in step:
    with open(path, "wb") as f:
        f.write(text.encode(encoding))
sys.exit(step.get("exit", 0))
