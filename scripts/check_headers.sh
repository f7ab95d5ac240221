#!/usr/bin/env bash
# Compiles every header of the repository on its own, with the flags the
# sources of its folder are built with, so that each header includes what it
# uses. Needs a configured build folder (its compile_commands.json).
#
# usage: scripts/check_headers.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -ne 1 || $1 == --help || $1 == -h ]]; then
  echo "usage: scripts/check_headers.sh BUILD_DIR" >&2
  [[ $# -eq 1 && ( $1 == --help || $1 == -h ) ]] && exit 0
  exit 2
fi
/usr/bin/python3 - "$1" <<'PY'
import concurrent.futures, json, os, shlex, subprocess, sys

root = os.getcwd()
build = os.path.abspath(sys.argv[1])
commands = {}
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    source = os.path.relpath(entry["file"], root)
    if source.startswith("..") or source.startswith("build/") or "_autogen" in source:
        continue
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-c"):
            skip = True
        elif a != entry["file"]:
            kept.append(a)
    commands.setdefault(os.path.dirname(source), []).append((source, entry["directory"], kept))

def includes(source, header):
    try:
        return ('#include "%s"' % header) in open(os.path.join(root, source), errors="replace").read()
    except OSError:
        return False

def command_for(header):
    folder = os.path.dirname(header)
    while True:
        if folder in commands:
            # The flags of a source that uses the header (its target's definitions), else of any.
            users = [c for c in commands[folder] if includes(c[0], header)]
            return (users or commands[folder])[0][1:]
        # Nothing built here: a sibling folder of the same top folder will do.
        for known in sorted(commands):
            if known.split("/")[0] == header.split("/")[0] and folder.count("/") == 0:
                return commands[known][0][1:]
        if not folder:
            return None
        folder = os.path.dirname(folder)

headers = []
for top, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if not d.startswith(".") and d not in ("build", "node_modules")]
    headers += [os.path.relpath(os.path.join(top, f), root) for f in files if f.endswith(".h")]
headers.sort()

def check(header):
    found = command_for(header)
    if not found:
        return header, "no compile flags for its folder"
    directory, args = found
    run = subprocess.run(args + ["-fsyntax-only", "-x", "c++", "-"], cwd=directory,
                         input='#include "%s"\n' % header, capture_output=True, text=True)
    return header, run.stderr if run.returncode else None

failed = 0
with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    for header, problem in pool.map(check, headers):
        if problem:
            failed += 1
            print("== %s does not compile on its own:\n%s" % (header, "\n".join(problem.splitlines()[:12])))
print("%d headers, %d do not compile on their own" % (len(headers), failed))
sys.exit(1 if failed else 0)
PY
