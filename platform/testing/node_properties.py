#!/usr/bin/python3
# The properties of the PipeWire node whose node.name is the first argument, as name=value lines
# (backslashes and newlines escaped), and its state as info.state; exit 3 when there is no such
# node, 2 when pw-dump failed. pw-dump prints one array, then one more for each batch of objects
# that changed while it ran (a removed one with "info" null): they are applied in turn.
import json, subprocess, sys
dump = subprocess.run(["pw-dump"], capture_output=True, timeout=10)
if dump.returncode != 0:
    sys.stderr.write("pw-dump failed: " + dump.stderr.decode(errors="replace"))
    sys.exit(2)
text = dump.stdout.decode(errors="replace")
decoder = json.JSONDecoder()
objects = {}
at = 0
while True:
    while at < len(text) and text[at].isspace():
        at += 1
    if at >= len(text):
        break
    batch, at = decoder.raw_decode(text, at)
    for item in batch:
        if item.get("info") is None:
            objects.pop(item.get("id"), None)
            continue
        known = objects.setdefault(item.get("id"), {"info": {}})
        for key, value in item.items():
            if key != "info":
                known[key] = value
        info = known["info"]
        for key, value in item["info"].items():
            if key == "props" and isinstance(value, dict):
                info.setdefault("props", {}).update(value)
            else:
                info[key] = value
for item in objects.values():
    if item.get("type") != "PipeWire:Interface:Node":
        continue
    props = (item.get("info") or {}).get("props") or {}
    if props.get("node.name") != sys.argv[1]:
        continue
    for name, value in props.items():
        text = value if isinstance(value, str) else json.dumps(value)
        print(name + "=" + text.replace("\\", "\\\\").replace("\n", "\\n"))
    print("info.state=" + str((item.get("info") or {}).get("state")))
    sys.exit(0)
sys.exit(3)
